// The export command: the file-kind check, the save dialog, and the export written by the
// routine of the set's model.
#include <QDir>
#include <QFileInfo>

#include "../../tools/sampleformat.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;
using namespace tvsamples;

// Fixture for the export command; each helper scripts the common dialog before clicking the menu
// item, because the command reads its answer when it shows the dialog.
class ExportCommandTest : public ViewerTest {
  protected:
    // Writes raw bytes into the test folder and returns the full path; a failed open only records
    // a failure, so the test goes on.
    QString Write(const QString& name, const std::string& bytes) {
        QFile f(Dir() + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return f.fileName();
    }
    // Opens path through the open command and asserts it became the current set's file. Message
    // boxes from the open are then cleared, so the checks that follow see only the export's.
    void Open(const QString& path) {
        CommonDialog::Script({{path}});
        Main().Click("MF_Open");
        ASSERT_EQ(FilePath(frmNo), path);
        RecordedMsgBoxes().clear();
    }
    // The export command with the save dialog answering target ("" = Cancel).
    void Export(const QString& target) {
        // "" answers the save dialog as Cancel, so no target is given.
        CommonDialog::Script({{target}});
        Main().Click("MF_Excel");
    }
    // Returns the export as lines split on CRLF, decoded as local 8-bit. A missing file gives an
    // empty list. A trailing CRLF leaves one empty element, which is dropped: "a\r\nb\r\n" gives
    // ["a", "b"].
    static QStringList Lines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLocal8Bit(f.readAll()).split("\r\n");
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }
};

TEST_F(ExportCommandTest, OnlyBinaryFilesAreExported) {
    struct Case {
        QString path, model;
    };
    const Case cases[] = {
        {"", ""},                         // no file in the set
        {Dir() + "DATA.CSV", "QUL4100"},  // a text file
        {Dir() + "a.log.csv", "QUL4100"},
        {Dir() + "OTHER.DAT", "QUL999"},  // a DAT file of no DAT model holds nothing to export
    };
    for (const Case& c : cases) {
        // Each case starts from no recorded boxes and makes set 1 current, so the single expected
        // message comes from this case alone.
        RecordedMsgBoxes().clear();
        frmNo = 1;
        FilePath(1) = c.path;
        ModelName(1) = c.model;
        Export(Dir() + "out.csv");
        // The file kind is refused before the save dialog opens, so no dialog is recorded.
        EXPECT_TRUE(CommonDialog::Shown().empty()) << c.path.toStdString();
        ASSERT_EQ(RecordedMsgBoxes().size(), 1u) << c.path.toStdString();
        EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.MDIFormText(9));
        EXPECT_EQ(RecordedMsgBoxes()[0].title, "File Name Check");
        EXPECT_FALSE(QFile::exists(Dir() + "out.csv"));
    }
    // Guards the text comparison above, which would also pass if both texts were empty.
    EXPECT_FALSE(Lang.MDIFormText(9).isEmpty());
}

TEST_F(ExportCommandTest, ALogFileIsExportedFromTheFile) {
    std::string bytes = LogHeader("QUL4400", "");
    for (int r = 0; r < 5; ++r) {
        double v[9];
        for (int j = 0; j < 9; ++j) v[j] = j + r / 2.0;
        AppendLogRecord(bytes, 60 * r, v, 9);
    }
    const QString source = Write("20240805134530_QUL4400.LOG", bytes);
    Open(source);
    const QString target = Dir() + "three zones.csv";
    Export(target);

    ASSERT_EQ(CommonDialog::Shown().size(), 1u);
    const CommonDialog& asked = CommonDialog::Shown()[0];
    EXPECT_EQ(asked.InitDir, AppPath);
    EXPECT_TRUE(asked.FileName.isEmpty());
    EXPECT_EQ(asked.Filter, "All Files (*.*) |*.*|Excel Files (*.csv)|*.csv");
    EXPECT_EQ(asked.FilterIndex, 2);

    const QStringList lines = Lines(target);
    // Three head lines (model line, a second line, column names) plus the 5 records.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QString("[QUL4400]").leftJustified(40));
    EXPECT_EQ(lines[2], "TIME,Hi.PV,Hi.SP,Hi.MV,Exp.PV,Exp.SP,Exp.MV,Lo.PV,Lo.SP,Lo.MV");
    // TIME plus 9 values gives 10 fields, hence 9 commas.
    for (int r = 3; r < 8; ++r) EXPECT_EQ(lines[r].count(','), 9) << lines[r].toStdString();
    EXPECT_TRUE(lines[4].endsWith(",8.5")) << lines[4].toStdString();
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    EXPECT_FALSE(QFile::exists(Dir() + "Tarvello.log"));
}

TEST_F(ExportCommandTest, ADatFileOfTheTwoChannelModelIsExportedFromMemory) {
    DatSetup s;
    s.model = "QUL220";
    s.dateWord = DatDateWord(2024, 8, 5);
    s.timeWord = DatTimeWord(13, 45, 30);
    s.interval = 10;
    s.channel[0] = s.channel[1] = {2000, -500, 1};
    std::string bytes = DatHeader(s);
    for (int r = 0; r < 4; ++r)
        AppendDatRecord(bytes, {int16_t(1000 * r), 0, 6000, 15000, 0}, {3000, 0, 9000, 300, 0});
    const QString source = Write("QUL220_20240805.DAT", bytes);
    Open(source);
    ASSERT_EQ(ModelName(frmNo), "QUL220");
    const QString target = Dir() + "two.csv";
    Export(target);
    const QStringList lines = Lines(target);
    // One column line, then one line per record held in memory.
    ASSERT_EQ(lines.size(), 1 + RecCount(frmNo));
    EXPECT_EQ(lines[0], "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV");
    // The expected last field is the set's in-memory MV2 text. A match shows the lines come from
    // memory, not from a new read of the file.
    const std::string_view mv2 = DataRec(frmNo).MV2.Text(2);
    EXPECT_TRUE(lines[2].endsWith("," + QString::fromUtf8(mv2.data(), qsizetype(mv2.size()))))
        << lines[2].toStdString();
}

TEST_F(ExportCommandTest, CancellingTheSaveDialogWritesNothing) {
    std::string bytes = LogHeader("QUL4100", "CH1");
    const double v[3] = {1, 2, 3};
    AppendLogRecord(bytes, 0, v, 3);
    Open(Write("20240805134530_QUL4100.LOG", bytes));
    // Listing taken before the cancelled export; an equal listing after it shows nothing was
    // written.
    const QStringList before = QDir(Dir()).entryList(QDir::Files);
    Export("");
    EXPECT_EQ(CommonDialog::Shown().size(), 1u);
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files), before);  // no export, no log line
    EXPECT_TRUE(RecordedMsgBoxes().empty());
}
