/*
 * Tests the CSV export: column titles per model and tag, the lines written from a LOG file (two
 * padded header lines, the title, then one line per whole record), the texts written from loaded
 * DAT columns, failure handling, and the regional date text. The fixture writes a LOG file named
 * 20250102235958.LOG, whose name gives the base time kBase, and points window 1's model, tag and
 * path at it. FuncWriteExcelFile then reads that file and writes out.csv. Failures go to
 * Tarvello.log in the program folder, and the tests count its lines.
 */
#include "export.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <clocale>
#include <string>
#include <vector>

#include "../../tools/sampleformat.h"
#include "datetext.h"
#include "datreader.h"
#include "modDefine.h"
#include "modeltable.h"
#include "program_folder.h"
#include "special_files.h"
#include "test_files.h"

using namespace tv;

namespace {

// A missing or unreadable file reads as empty, so a target that was never written compares against
// an empty array.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Splits on LF only, so each line keeps its CR. The empty piece after the last LF is dropped.
QList<QByteArray> Lines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

// Record r carries offset offsets[r] in seconds from the base time and the n values 20 + j + r /
// 4, so record 1 starts 21.25, 22.25.
std::string LogBytes(const std::string& model, const std::string& tag, int n,
                     const std::vector<int32_t>& offsets) {
    std::string bytes = tvsamples::LogHeader(model, tag);
    for (size_t r = 0; r < offsets.size(); ++r) {
        std::vector<double> v;
        for (int j = 1; j <= n; ++j) v.push_back(20 + j + r / 4.0);
        tvsamples::AppendLogRecord(bytes, offsets[r], v.data(), n);
    }
    return bytes;
}

// This is the time the fixture's file name gives; record offsets are added to it.
const DateTime kBase = MakeDateTime(2025, 1, 2, 23, 59, 58);

class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::SetUpSharedState(dir);
        frmNo = 1;
        source = dir.filePath("20250102235958.LOG");
        target = dir.filePath("out.csv");
    }
    void TearDown() override { test::TearDownSharedState(); }
    // Points window 1 at the LOG file as a loaded file would be, then writes the file's bytes.
    void UseLog(const QString& model, const QString& tag, const std::string& bytes) {
        ModelName(1) = model;
        ChannelTag(1) = tag;
        FilePath(1) = source;
        WriteAll(source, bytes);
    }
    QByteArray LogFile() { return ReadAll(AppPath + "Tarvello.log"); }
    test::ProgramFolder dir;
    QString source, target;
};

}  // namespace

TEST(ExportTitle, TitleAndValuesPerModelAndTag) {
    struct Case {
        const char* model;
        bool tagSet;
        const char* title;
    } cases[] = {
        {"QUL4100", true, "TIME,PV,SP,MV"},
        {"QUL4200", false, "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV"},
        {"QUL4300", false, "TIME,TPV,TSP,TMV,HPV,HSP,HMV"},
        {"QUL230", true, "TIME,TPV,TSP,TMV,HPV,HSP,HMV"},
        {"QUL4400", true, "TIME,Hi.PV,Hi.SP,Hi.MV,Exp.PV,Exp.SP,Exp.MV,Lo.PV,Lo.SP,Lo.MV"},
        {"QUL4500", true, "TIME,PV,SP,MV"},
        {"QUL4500", false, "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV,CH3_PV,CH3_SP,CH3_MV"},
        {"QUL4100-R7", false, "TIME,PV,SP,MV1,MV2"},
        {"QUL4500-R11", false, "TIME,PV,SP,MV"},
        {"QUL4500-R12", true, "TIME,PV,SP,MV"},
        {"QUL9000", false, "TIME,PV,SP,MV"},  // the three values the reader shows
    };
    // With a tag set, a multi-channel model exports one channel: QUL4500 has three value columns
    // with a tag and nine without. An unknown model falls back to PV, SP, MV.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.tagSet ? " tag" : " all"));
        EXPECT_EQ(ExportTitle(c.model, c.tagSet, false), c.title);
        std::string out;
        // Each record gets as many values as LogValueCount gives for the model and tag, so the
        // field counts below must match the title.
        const std::string bytes =
            LogBytes(c.model, c.tagSet ? "CH1" : "", LogValueCount(c.model, c.tagSet), {0, 1});
        EXPECT_TRUE(ExportLogLines(bytes, c.model, c.tagSet, kBase, [&](std::string_view s) {
                        out += s;
                    }).isEmpty());
        const QList<QByteArray> lines = Lines(QByteArray::fromStdString(out));
        // The five lines are two header lines, the title and the two records.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[2], QByteArray(c.title) + "\r");
        const qsizetype fields = QByteArray(c.title).count(',') + 1;
        EXPECT_EQ(lines[3].count(',') + 1, fields);
        EXPECT_EQ(lines[4].count(',') + 1, fields);
    }
    // With the third argument true, QUL210 and QUL220 get the same titles the memory export
    // writes.
    EXPECT_EQ(ExportTitle("QUL210", false, true), "TIME,PV,SP,MV");
    EXPECT_EQ(ExportTitle("QUL220", false, true), "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV");
}

TEST_F(ExportTest, LogExportLinesFromTheHeaderOn) {
    // Five three-value records (220 bytes) and a cut-off sixth: five record lines.
    std::string bytes = LogBytes("QUL4100", "CH1", 3, {0, 2, 3, -86398, 7});
    bytes.append(20, '\x55');
    UseLog("QUL4100", "CH1", bytes);
    FuncWriteExcelFile(source, target);
    const QByteArray out = ReadAll(target);
    ASSERT_TRUE(out.endsWith("\r\n"));
    EXPECT_EQ(out.count("\r\n"), out.count('\n'));  // every line ends CR LF
    const QList<QByteArray> lines = Lines(out);
    // The lines are two header lines, the title and five records; the 20 stray bytes make no line.
    ASSERT_EQ(lines.size(), 8);
    // The header lines are the bracketed model and the tag, each padded to 40 characters.
    EXPECT_EQ(lines[0], QByteArray(tvsamples::Padded("[QUL4100]", 40).c_str()) + "\r");
    EXPECT_EQ(lines[1], QByteArray(tvsamples::Padded("CH1", 40).c_str()) + "\r");
    EXPECT_EQ(lines[2], "TIME,PV,SP,MV\r");
    auto line = [](DateTime t, const char* values) {
        return GeneralDateText(t).toUtf8() + "," + values + "\r";
    };
    EXPECT_EQ(lines[3], line(kBase, "21,22,23"));
    // Whole values print without a decimal part (21), others with only the digits they need
    // (21.25).
    EXPECT_EQ(lines[4], line(MakeDateTime(2025, 1, 3, 0, 0, 0), "21.25,22.25,23.25"));
    EXPECT_FALSE(lines[4].contains(':'));  // midnight: the date alone
    // lines[6] is the fourth record, r = 3, whose first value is 20 + 1 + 3 / 4 = 21.75.
    EXPECT_EQ(lines[6], line(MakeDateTime(2025, 1, 2, 0, 0, 0), "21.75,22.75,23.75"));
    // A successful export logs nothing.
    EXPECT_TRUE(LogFile().isEmpty());
}

TEST_F(ExportTest, ValuesKeepThePointUnderACommaLocale) {
    // The export writes "." whatever the C library's numeric locale says.
    const char* comma = nullptr;
    // Uses the first comma-decimal locale the system accepts.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            comma = name;
            break;
        }
    if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
    UseLog("QUL4300", "", LogBytes("QUL4300", "", 6, {0, 1}));
    FuncWriteExcelFile(source, target);
    // The locale is restored before any ASSERT can end the test early, so later tests run under
    // "C".
    std::setlocale(LC_NUMERIC, "C");
    const QList<QByteArray> lines = Lines(ReadAll(target));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[4].endsWith(",21.25,22.25,23.25,24.25,25.25,26.25\r")) << lines[4].data();
}

TEST_F(ExportTest, ReplacesTheTargetAndRefusesTheSource) {
    UseLog("QUL4400", "", LogBytes("QUL4400", "", 9, {0, 1, 2}));
    // The old target is longer than the export. After writing, only the new six lines remain, with
    // none of the old bytes.
    WriteAll(target, std::string(100000, 'x'));
    FuncWriteExcelFile(source, target);
    const QByteArray first = ReadAll(target);
    EXPECT_EQ(Lines(first).size(), 6);
    // A second export gives byte-for-byte the same file.
    FuncWriteExcelFile(source, target);
    EXPECT_EQ(ReadAll(target), first);

    // The source as its own target: nothing is written, the log says why.
    const QByteArray before = ReadAll(source);
    FuncWriteExcelFile(source, source);
    // A path spelled differently but naming the same file is refused too; each refusal adds a log
    // line.
    FuncWriteExcelFile(source, dir.path() + "/./20250102235958.LOG");
    EXPECT_EQ(ReadAll(source), before);
    const QList<QByteArray> log = Lines(LogFile());
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith("\""));
    EXPECT_TRUE(log[0].contains("in Project1.modFunc_Quv.FuncWriteExcelFile   2"))
        << log[0].data();  // the tag's own blank and the line's two
}

TEST_F(ExportTest, FailuresLogAndWriteNothingBeyondTheTarget) {
    // A missing source and a file name without a base time: logged, no target created.
    ModelName(1) = "QUL4100";
    FilePath(1) = source;
    FuncWriteExcelFile(source, target);
    EXPECT_FALSE(QFile::exists(target));
    const QString undated = dir.filePath("DATA.LOG");
    WriteAll(undated, LogBytes("QUL4100", "", 6, {0}));
    FilePath(1) = undated;
    FuncWriteExcelFile(undated, target);
    EXPECT_FALSE(QFile::exists(target));
    // A target that cannot be created.
    UseLog("QUL4100", "", LogBytes("QUL4100", "", 6, {0}));
    FuncWriteExcelFile(source, dir.filePath("no/such/folder.csv"));
    // Three failures so far, one log line each.
    EXPECT_EQ(Lines(LogFile()).size(), 3);
    // The three failures leave no temporary or partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // source, DATA.LOG, log
    // A device is no export target (a full disk is the next test).
    if (QFile::exists("/dev/full")) {
        FuncWriteExcelFile(source, "/dev/full");
        EXPECT_EQ(Lines(LogFile()).size(), 4);
        EXPECT_TRUE(Lines(LogFile()).back().startsWith("\"Path/File access error"));
    }

    // A file without a whole record exports its header and title lines only.
    UseLog("QUL4400", "", LogBytes("QUL4400", "", 9, {}) + std::string(75, '\0'));
    FuncWriteExcelFile(source, target);
    EXPECT_EQ(Lines(ReadAll(target)).size(), 3);
    // Only the /dev/full attempt, where it ran, adds to the three earlier log lines.
    EXPECT_EQ(Lines(LogFile()).size(), QFile::exists("/dev/full") ? 4 : 3);
}

TEST_F(ExportTest, AFailedExportLeavesNoPartOfItAndAnOlderFileAsItWas) {
    // A file-size limit fails the writes part-way, as a full disk does.
    std::vector<int32_t> offsets(4000);
    // 4000 nine-value records a minute apart make an export too large to finish under the
    // 100000-byte limit.
    for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = static_cast<int32_t>(60 * i);
    UseLog("QUL4400", "", LogBytes("QUL4400", "", 9, offsets));
    const QByteArray older = "an older export\r\n";
    const QString kept = dir.filePath("kept.csv");
    test::WriteFile(kept, older);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    for (const QString& to : {target, kept}) {
        // The limit lasts for one loop pass only, so the final export below runs without it.
        const test::FileSizeLimit limit(100000);
        FuncWriteExcelFile(source, to);
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(ReadAll(kept), older);
    // The only new file is the log, so no partial target or leftover temporary file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList(before) << "Tarvello.log");
    EXPECT_EQ(Lines(LogFile()).size(), 2);

    // A FIFO under the target's name is refused at once, and stays.
    const test::FifoRelease fifo(dir.filePath("fifo.csv").toStdString());
    FuncWriteExcelFile(source, QString::fromStdString(fifo.path()));
    EXPECT_FALSE(fifo.Fired());
    EXPECT_TRUE(fifo.Intact());
    EXPECT_EQ(Lines(LogFile()).size(), 3);

    // Without the limit the export is whole and takes the name.
    FuncWriteExcelFile(source, kept);
    // The lines are two header lines, the title and one line per record.
    EXPECT_EQ(Lines(ReadAll(kept)).size(), 3 + 4000);
}

TEST_F(ExportTest, MemoryExportWritesTheLoadedTexts) {
    tvsamples::DatSetup s;
    s.model = "QUL220";
    s.dateWord = 0x3105;
    s.timeWord = 0xDB5E;
    s.interval = 15;
    s.channel[0] = {1000, -500, 1};
    s.channel[1] = {30000, 0, 0};
    std::string bytes = tvsamples::DatHeader(s);
    // Channel 1's selector 1 takes the first set-point word (15010, 25.1). Channel 2's selector 0
    // takes the third (30, written "30.").
    tvsamples::AppendDatRecord(bytes, {15000, 15010, 0, 15000, 1}, {25, 0, 30, 0, 0});
    tvsamples::AppendDatRecord(bytes, {0, 0, 30000, 30000, 0}, {-7, 0, 0, 100, 0});
    const DatLoad load = DecodeDat(bytes);
    ASSERT_TRUE(load.Ok());
    const QString dat = dir.filePath("QUL220.DAT");
    WriteAll(dat, bytes);
    WindowData& d = DataRec(1);
    // The loaded columns are copied in the order DecodeDat fills them: PV, SP, MV for channel 1,
    // then the same for channel 2.
    d.Time = load.Time;
    d.PV1 = load.values[0];
    d.SP1 = load.values[1];
    d.MV1 = load.values[2];
    d.PV2 = load.values[3];
    d.SP2 = load.values[4];
    d.MV2 = load.values[5];
    RecCount(1) = load.count;
    ModelName(1) = "QUL220";
    FilePath(1) = dat;

    FuncWriteExcelFileMem(dat, target);
    const QList<QByteArray> lines = Lines(ReadAll(target));
    // No header lines are written here, only the title and one line per record.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "TIME,CH1_PV,CH1_SP,CH1_MV,CH2_PV,CH2_SP,CH2_MV\r");
    EXPECT_EQ(lines[1], GeneralDateText(load.Time(1)).toUtf8() + ",25.0,25.1,50.0,25.,30.,0.0\r");
    // In the second record, PV1 raw 0 is the range low, -50.0, and SP1 by selector 0 is 30000,
    // written 100.0. MV2's 100 counts are 100 / 300 = 0.33 %, written 0.3.
    EXPECT_EQ(lines[2], GeneralDateText(load.Time(2)).toUtf8() + ",-50.0,100.0,100.0,-7.,0.,0.3\r");

    // The export follows ModelName, not the file: as QUL210, only channel 1's three columns are
    // written.
    ModelName(1) = "QUL210";
    FuncWriteExcelFileMem(dat, target);
    EXPECT_EQ(Lines(ReadAll(target))[1],
              GeneralDateText(load.Time(1)).toUtf8() + ",25.0,25.1,50.0\r");

    // The DAT file itself as the target is refused.
    const QByteArray before = ReadAll(dat);
    FuncWriteExcelFileMem(dat, dat);
    EXPECT_EQ(ReadAll(dat), before);
    // The refusal is the only log line in this test.
    EXPECT_EQ(Lines(LogFile()).size(), 1);
}

TEST(GeneralDateWriter, WritesWhatTheLocaleWrites) {
    // The regional general date for many records, against the locale's own texts.
    for (const char* name : {"C", "en_US", "ko_KR", "de_DE", "zh_CN", "ar_EG", "fi_FI"}) {
        const QLocale locale(name);
        QString pattern = locale.timeFormat(QLocale::LongFormat);
        // The long time format, with its time-zone letters (t) and surrounding blanks removed,
        // gives the time pattern the writer is checked against.
        pattern.remove(QRegularExpression("\\s*t+")).remove(QRegularExpression("^\\s+|\\s+$"));
        // Two more patterns are checked: one with a quoted literal and an escaped quote, and one
        // with unpadded fields and an AM/PM marker.
        for (const QString& p : {pattern, QString("hh 'h' mm''ss"), QString("H:m:s ap")}) {
            SCOPED_TRACE(std::string(name) + " " + p.toStdString());
            GeneralDateWriter writer(locale, p);
            for (DateTime t :
                 {MakeDateTime(2024, 8, 5, 0, 0, 0), MakeDateTime(2024, 8, 5, 0, 0, 1),
                  MakeDateTime(2024, 8, 5, 9, 5, 7), MakeDateTime(2024, 8, 5, 12, 0, 0),
                  MakeDateTime(2024, 8, 6, 23, 59, 59), DateTime{3723}}) {
                const QDateTime q = ToQDateTime(t);
                QString expected = locale.toString(q.time(), p);
                // From one day on, the short date comes first, and a time of exactly midnight is
                // left off.
                if (t >= kSecondsPerDay) {
                    expected = locale.toString(q.date(), QLocale::ShortFormat) +
                               (t % kSecondsPerDay == 0 ? QString() : " " + expected);
                }
                std::string out;
                writer.Append(t, out);
                EXPECT_EQ(QString::fromStdString(out), expected);
            }
        }
    }
}
