// The open command: choice of the set, header rules by file kind, the old-format dialog,
// and what an open that reads nothing leaves.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cmd_open.h"
#include "csvbound.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "frmDataGraph_1.h"
#include "frmDataProcess.h"
#include "special_files.h"
#include "test_files.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

namespace {

QByteArray CsvRecords(int n, int values, int startSecond = 0) {
    QByteArray out;
    for (int r = 0; r < n; ++r) {
        const int s = startSecond + 10 * r;
        out += QString("2024-03-05 %1:%2:%3")
                   .arg(10 + s / 3600, 2, 10, QChar('0'))
                   .arg(s / 60 % 60, 2, 10, QChar('0'))
                   .arg(s % 60, 2, 10, QChar('0'))
                   .toLatin1();
        for (int v = 1; v <= values; ++v) out += "," + QByteArray::number(v * 10 + r % 7);
        out += "\r\n";
    }
    return out;
}

QByteArray Field(const QByteArray& text) {
    return text + QByteArray(40 - text.size(), ' ');
}

QByteArray LogFile(const QByteArray& model, const QByteArray& tag, int values, int n) {
    QByteArray out = Field("[" + model + "]") + Field(tag);
    for (int r = 0; r < n; ++r) {
        const int32_t seconds = 60 * r;
        out.append(reinterpret_cast<const char*>(&seconds), 4);
        for (int v = 1; v <= values; ++v) {
            const double x = v + r / 4.0;
            out.append(reinterpret_cast<const char*>(&x), 8);
        }
    }
    return out;
}

}  // namespace

class OpenTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        frmDataProcess::Script({});  // an unexpected old-format dialog answers Cancel
    }
    void TearDown() override {
        frmDataProcess::StopScript();
        ViewerTest::TearDown();
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        return test::WriteFile(Dir() + name, bytes);
    }
    QByteArray Read(const QString& path) { return test::ReadFile(path); }
    void Activate(int k) {
        Main().MW_Dis_Click(k);
        QApplication::processEvents();
    }
    frmDataGraph_1& G(int k) { return *Main().Graph(k); }
    QString Entry(int k) { return Main().Menu(QString("MW_Dis(%1)").arg(k)).Caption(); }
    int ItemsShown(int k) {
        int n = 0;
        for (int i = 1; i <= 9; ++i) n += !G(k).Label(i)->isHidden() && !G(k).Image1(i)->isHidden();
        return n;
    }
    QString TwoChannel(const QString& name) {
        return Write(name, "; QUL4200\r\n; CH1\r\n" + CsvRecords(30, 3));
    }
};

TEST_F(OpenTest, TheSetByTheWindowsInUse) {
    Open("");  // Cancel changes nothing, not even the current set
    EXPECT_EQ(frmNo, 1);
    EXPECT_TRUE(FilePath(1).isEmpty());
    EXPECT_TRUE(CommonDialog::Shown().front().Filter.startsWith("All Files (*.*) |*.*|"));
    EXPECT_EQ(CommonDialog::Shown().front().InitDir, AppPath);

    const QString a = TwoChannel("a.csv"), b = TwoChannel("b.csv"), c = TwoChannel("c.csv");
    Open(a);
    EXPECT_EQ(FilePath(1), a);  // none in use: set 1
    Open(b);
    EXPECT_EQ(FilePath(2), b);  // only set 1 in use: set 2
    EXPECT_EQ(Entry(2), b);
    Activate(2);
    Open(c);
    EXPECT_EQ(FilePath(2), c);  // both in use, graph window 2 active
    EXPECT_EQ(FilePath(1), a);

    G(1).SubWindow()->close();  // only set 2 in use: set 1
    QApplication::processEvents();
    Open(a);
    EXPECT_EQ(FilePath(1), a);

    // Both in use while the channel-merge set is current: nothing happens.
    Main().MdiArea()->setActiveSubWindow(nullptr);
    frmNo = 3;
    Open(b);
    EXPECT_EQ(FilePath(1), a);
    EXPECT_EQ(FilePath(2), c);
}

TEST_F(OpenTest, HeaderRulesByKind) {
    struct Case {
        QString name;
        QByteArray bytes;
        QString model, tag;
        bool all;
        QString channel;
        int items;
    };
    const Case cases[] = {
        {"all.csv", "; QUL4500\r\n;\r\n" + CsvRecords(20, 9), "QUL4500", "", true, "0", 9},
        // No tag, though the tag line ends in a digit: all channels, and all nine values.
        {"five.csv", "; QUL4500\r\n;5\r\n" + CsvRecords(20, 9), "QUL4500", "", true, "5", 9},
        {"ch2.csv", "; qul4500   \r\n; ch2  \r\n" + CsvRecords(20, 3), "QUL4500", "CH2", false, "2",
         3},
        {"zone.csv", "; QUL4400\r\n;\r\n" + CsvRecords(20, 9), "QUL4400", "", false, "0", 9},
        {"th.csv", "; QUL230\r\n;\r\n" + CsvRecords(20, 6), "QUL230", "", false, "0", 6},
        {"20240305100000.log", LogFile("QUL4500", "", 9, 20), "QUL4500", "", true, "0", 9},
        {"20240305100000_2.LOG", LogFile("QUL4100", "", 6, 20), "QUL4100", "", false, "0", 6},
        {"20240305100000_3.log", LogFile("QUL4100-R7", "CH1", 4, 20), "QUL4100-R7", "CH1", false,
         "0", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = Write(c.name, c.bytes);
        Open(path);
        const int k = frmNo;
        ASSERT_EQ(FilePath(k), path);
        EXPECT_EQ(ModelName(k), c.model);
        EXPECT_EQ(ChannelTag(k), c.tag);
        EXPECT_EQ(AllChannels(k), c.all);
        EXPECT_EQ(G(k).Label3(5)->Caption(), c.channel);
        EXPECT_EQ(ItemsShown(k), c.items);
        EXPECT_EQ(RecCount(k), 20);
        EXPECT_EQ(G(k).Label3(0)->Caption(), "1");
        EXPECT_EQ(ZoomCount(k), 0);
        EXPECT_TRUE(Main().ToolButton(10).Enabled());
        EXPECT_TRUE(Main().Menu("M_TimeAxis").Enabled());
        EXPECT_TRUE(Main().Menu("MF_Print").Enabled());
        EXPECT_TRUE(RecordedMsgBoxes().empty());
    }
}

TEST_F(OpenTest, EveryOpenStartsWithoutTheEarlierTag) {
    Open(Write("tagged.csv", "; QUL4500\r\n; CH3\r\n" + CsvRecords(20, 3)));
    ASSERT_EQ(ChannelTag(1), "CH3");
    Open(TwoChannel("other.csv"));  // set 2 in use too
    Activate(1);
    // A DAT file names no tag: it must not inherit CH3 (nor channel number 3).
    QByteArray dat(512, '\0');
    dat.replace(0, 6, "QUL210");
    const uint16_t date = static_cast<uint16_t>((24 << 9) | (3 << 5) | 5);
    dat[64] = static_cast<char>(date & 0xFF);
    dat[65] = static_cast<char>(date >> 8);
    dat[72] = 10;
    for (int r = 0; r < 15; ++r) dat += QByteArray(32, '\x01');
    Open(Write("old.DAT", dat));
    ASSERT_EQ(frmNo, 1);
    EXPECT_EQ(ModelName(1), "QUL210");
    EXPECT_EQ(ChannelTag(1), "");
    EXPECT_FALSE(AllChannels(1));
    EXPECT_EQ(G(1).Label3(5)->Caption(), "0");
    EXPECT_EQ(ItemsShown(1), 3);
}

TEST_F(OpenTest, OldFormatOkAddsTheModelLineAndReadsTheFileAgain) {
    const QByteArray old = "; CH2\r\n" + CsvRecords(25, 3) + "2024-03-05 11:00:00,1,2,3";
    const QString path = Write("old.csv", old);
    frmDataProcess::Script({{1, true}});  // "; QUL4200"
    Open(path);
    EXPECT_EQ(frmDataProcess::TimesShown(), 1);
    EXPECT_TRUE(ProcessOK);
    // L lines become L + 1: the model line, then the old lines, each ending in CR LF.
    EXPECT_EQ(Read(path), "; QUL4200\r\n" + old + "\r\n");
    EXPECT_EQ(ModelName(1), "QUL4200");
    EXPECT_EQ(ChannelTag(1), "CH2");  // the former first line is now the tag line
    EXPECT_EQ(RecCount(1), 26);
    EXPECT_EQ(Entry(1), path);
    frmDataProcess::StopScript();
}

TEST_F(OpenTest, OpensThatReadNothingLeaveTheSetWithItsFile) {
    const QString shown = Write("shown.csv", "; QUL4500\r\n; CH1\r\n" + CsvRecords(40, 3));
    Open(shown);
    ASSERT_EQ(RecCount(1), 40);
    PrintComment(1) = "comment";
    Open(TwoChannel("second.csv"));  // both sets in use: the next opens go to the active one

    const QByteArray oldFormat = "; CH2\r\n" + CsvRecords(5, 3);
    const QString oldPath = Write("old.csv", oldFormat);
    QByteArray binary = LogFile("QUL4100", "", 6, 3);
    const QString vanished = Dir() + "gone.csv";
    // No files at all: a FIFO would block the open until a writer came, a device's line 1
    // never ends.
    const test::FifoRelease fifoCsv((Dir() + "fifo.csv").toStdString());
    const test::FifoRelease fifoLog((Dir() + "20240305100000 fifo.LOG").toStdString());
    const QString zero = Dir() + "zero.csv";
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    const QString noData = QString::fromUtf8("해당 파일은 데이타가 없거나 데이타 오류입니다.");
    QByteArray datHeader(512, '\0');
    datHeader.replace(0, 6, "QUL220");
    struct Case {
        QString path;
        QString message;  // "" = none
    };
    const QString header = Lang.MDIFormText(14);
    const Case cases[] = {
        {oldPath, ""},                                        // old format, Cancel
        {Write("bad.csv", "QUL4100 no header\r\n"), header},  // line 1 not ";"
        {Write("hello.csv", "hello world"), header},          // the same without a line end
        {Write("nul.csv", QByteArray(4096, '\0')), header},
        {Write("renamed.csv", binary), header},              // a LOG file renamed
        {Write("notes.txt", "; QUL4100\r\n;\r\n"), header},  // a name of another kind
        // A text file that stores no record is told like a binary one without data.
        {Write("empty.csv", ""), noData},         // nothing to read
        {Write("one.csv", "; QUL4100"), noData},  // no line 2
        {Write("20240305100000.log", "QUL4100 without bracket"), ""},
        {vanished, noData},  // gone since the dialog
        // Headers that the readers accept, but no record stored.
        {Write("heads.csv", "; QUL4500\r\n;\r\n"), noData},
        {Write("norecord.csv", "; QUL4300\r\n;\r\n2024-03-05 10:00,1,2,3,4,5,6\r\n"), noData},
        // Counted as a record (its time field has the length), but not one that parses.
        {Write("badmonth.csv", "; QUL4300\r\n;\r\n2024-13-05 10:00:00,1,2,3,4,5,6\r\n"), noData},
        {Write("20240305100000_h.log", LogFile("QUL4400", "", 9, 0)), noData},
        {Write("header.dat", datHeader), noData},
        {QString::fromStdString(fifoCsv.path()), noData},
        {QString::fromStdString(fifoLog.path()), ""},
        {zero, noData},
    };
    const QString caption = G(1).Caption();
    const DateTime first = TimeFirst(1), last = TimeLast(1);
    frmDataProcess::Script({{2, false}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RecordedMsgBoxes().clear();
        Activate(1);
        Open(c.path);
        EXPECT_EQ(RecordedMsgBoxes().size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty() && !RecordedMsgBoxes().empty()) {
            EXPECT_EQ(RecordedMsgBoxes()[0].text, c.message);
            EXPECT_EQ(RecordedMsgBoxes()[0].title,
                      c.message == header ? QString("Error") : QString::fromUtf8("파일 확인"));
        }
        EXPECT_EQ(FilePath(1), shown);
        EXPECT_EQ(Entry(1), shown);
        EXPECT_EQ(ModelName(1), "QUL4500");
        EXPECT_EQ(ChannelTag(1), "CH1");
        EXPECT_EQ(G(1).Label3(5)->Caption(), "1");
        EXPECT_EQ(PrintComment(1), "comment");
        EXPECT_EQ(ItemsShown(1), 3);
        EXPECT_EQ(RecCount(1), 40);
        // The graph shows the file it names.
        EXPECT_EQ(G(1).Caption(), caption);
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(G(1).CWGraph1->Plots(p).PointCount(), 40) << p;
        EXPECT_EQ(DataRec(1).PV1.Filled(), 40);
        EXPECT_EQ(DataRec(1).Time.UBound(), 40);
        EXPECT_EQ(TimeFirst(1), first);
        EXPECT_EQ(TimeLast(1), last);
    }
    EXPECT_FALSE(fifoCsv.Fired());
    EXPECT_FALSE(fifoLog.Fired());
    EXPECT_EQ(frmDataProcess::TimesShown(), 1);
    EXPECT_FALSE(ProcessOK);
    EXPECT_EQ(Read(oldPath), oldFormat);  // Cancel leaves the file byte for byte
    frmDataProcess::StopScript();

    // The viewer goes on: a good file still opens.
    const QString fine = Write("fine.csv", "; QUL4300\r\n;\r\n" + CsvRecords(12, 6));
    Open(fine);
    EXPECT_EQ(FilePath(1), fine);
    EXPECT_EQ(RecCount(1), 12);
}

TEST_F(OpenTest, ALineTooLongToBeDataIsPassedOverAndTheLoadGoesOn) {
    // A line just over the longest a data line may be (a record whose value runs on, or the
    // NUL bytes a logger leaves after a power cut) is passed over as a line without a time:
    // the records after it load, wherever it stands.
    const QByteArray head = "; QUL4200\r\n; CH1\r\n";
    const QByteArray first = CsvRecords(30, 3), second = CsvRecords(30, 3, 300);
    const qsizetype over = static_cast<qsizetype>(kLongestCsvLine) + 100;
    const QByteArray record = CsvRecords(1, 3, 299).chopped(2);
    const QByteArray longRecord = record + QByteArray(over - record.size() - 2, '9') + "\r\n";
    const QByteArray nuls = QByteArray(over - 2, '\0') + "\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        int records;
        int firstSecond;
    };
    const Case cases[] = {
        {"long record", head + first + longRecord + second, 60, 0},
        {"run of NUL bytes", head + first + nuls + second, 60, 0},
        {"long record first", head + longRecord + second, 30, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write("long.csv", c.bytes);
        Open(path);
        EXPECT_TRUE(RecordedMsgBoxes().empty());
        ASSERT_EQ(FilePath(1), path);
        EXPECT_EQ(RecCount(1), c.records);
        EXPECT_EQ(TimeFirst(1), MakeDateTime(2024, 3, 5, 10, 0, 0) + c.firstSecond);
        EXPECT_EQ(TimeLast(1), MakeDateTime(2024, 3, 5, 10, 0, 0) + 300 + 290);
        EXPECT_EQ(G(1).CWGraph1->Axes(1).Maximum(), static_cast<double>(TimeLast(1)));
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(G(1).CWGraph1->Plots(p).PointCount(), c.records);
        G(1).SubWindow()->close();
        QApplication::processEvents();
    }
}

TEST_F(OpenTest, ADatNameOnAFifoEndsWithTheReadersMessageWithoutWaiting) {
    const test::FifoRelease fifo((Dir() + "fifo.DAT").toStdString());
    Open(QString::fromStdString(fifo.path()));
    EXPECT_FALSE(fifo.Fired());
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text, "해당 파일은 데이타가 없거나 데이타 오류입니다.");
    EXPECT_EQ(RecordedMsgBoxes()[0].title, "파일 확인");
    EXPECT_EQ(RecCount(1), 0);
}

TEST_F(OpenTest, ATextFileWithoutRecordsLeavesASetWithoutAFileUnused) {
    const QString noData = QString::fromUtf8("해당 파일은 데이타가 없거나 데이타 오류입니다.");
    const QString folder = Dir() + "folder.csv";
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString hostile[] = {
        Write("empty.csv", ""),
        Write("heads.csv", "; QUL4300\r\n;\r\n; note\r\n\r\n"),
        Write("short.csv",
              "; QUL4300\r\n;\r\n2024-03-05 10:00,1,2,3,4,5,6\r\n"
              "2024-03-05 10:00:1,1,2,3,4,5,6\r\n"),
        Write("month13.csv",
              "; QUL4300\r\n;\r\n2024-13-05 10:00:00,1,2,3,4,5,6\r\n" + CsvRecords(5, 6)),
        Write("cr.csv", "; QUL4300\r;\r" + CsvRecords(5, 6).replace("\r\n", "\r")),
        Dir() + "gone.csv",
        folder,
    };
    // The main window's switches stay as they were before: a set in use, or none.
    const auto switches = [&] {
        std::vector<bool> on;
        for (const char* m : {"MF_Open", "MF_FileInfo", "MF_Print", "M_TimeAxis", "M_View",
                              "M_YGrid", "M_XGrid", "M_Window", "M_DisplaySet"})
            on.push_back(Main().Menu(m).Enabled());
        for (int b = 1; b <= 15; ++b) on.push_back(Main().ToolButton(b).Enabled());
        return on;
    };
    for (const bool other : {false, true}) {
        if (other) Open(TwoChannel("two.csv"));  // set 1 shows a file: the opens go to set 2
        const int k = other ? 2 : 1;
        const std::vector<bool> before = switches();
        for (const QString& path : hostile) {
            SCOPED_TRACE(path.toStdString() + (other ? " beside a file" : ""));
            RecordedMsgBoxes().clear();
            Open(path);
            ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
            EXPECT_EQ(RecordedMsgBoxes()[0].text, noData);
            EXPECT_EQ(RecordedMsgBoxes()[0].title, QString::fromUtf8("파일 확인"));
            EXPECT_FALSE(WinUsed(k));
            EXPECT_FALSE(G(k).IsLoaded());
            EXPECT_TRUE(FilePath(k).isEmpty());
            EXPECT_TRUE(Entry(k).isEmpty());
            EXPECT_EQ(switches(), before);
            EXPECT_EQ(frmNo, 1);  // the set current before the open
            if (other) continue;
            // No command reads the set's empty path as a file of another kind.
            RecordedMsgBoxes().clear();
            Main().Click("MT_RelaTime");
            EXPECT_TRUE(RecordedMsgBoxes().empty());
        }
        // The set is free again: a good file goes there.
        Open(TwoChannel(other ? "good2.csv" : "good1.csv"));
        EXPECT_EQ(RecCount(k), 30);
        EXPECT_TRUE(WinUsed(k));
        if (!other) G(1).SubWindow()->close();
        QApplication::processEvents();
    }
}

TEST_F(OpenTest, AFirstOpenThatFailsLeavesAnEmptySet) {
    Open(Write("bad.csv", "no header\r\n"));
    EXPECT_TRUE(FilePath(1).isEmpty());
    EXPECT_TRUE(Entry(1).isEmpty());
    EXPECT_EQ(ItemsShown(1), 0);
}

TEST_F(OpenTest, HeaderFieldsAndCodes) {
    EXPECT_EQ(CsvModelCode(HeaderField(";QUL4100")), "UL4100");  // no blank after ";"
    EXPECT_EQ(CsvModelCode(HeaderField("; QUL4100-R7")), "QUL4100");
    EXPECT_EQ(CsvChannelTag(HeaderField(";"), true), "");
    EXPECT_EQ(ChannelNumberOf(HeaderField("; CH2")), 2);
    EXPECT_EQ(ChannelNumberOf(HeaderField("; ALL")), 0);
    EXPECT_EQ(LogModelCode(HeaderField("[QUL4500-R11]")), "QUL4500-R11");
    EXPECT_EQ(LogModelCode(HeaderField("[]")), "");
    EXPECT_THROW(LogModelCode(HeaderField("QUL4100")), RuntimeError);
    EXPECT_EQ(HeaderField(QByteArray(50, 'x')).size(), 40);
    // A field is cut on whole characters of the code page.
    const QByteArray korean = QString("; 가나다라마바사아자차카타파하").toUtf8();
    const QString cut = HeaderField(korean);
    EXPECT_LE(cut.toUtf8().size(), 40);
    EXPECT_TRUE(cut.startsWith("; 가나다"));
}

TEST_F(OpenTest, TheWindowIsDrawnWholeBeforeTheReadLetsAnyEventRun) {
    // The window the open shows is drawn where the dialog was, the legend shown with it
    // included, and its graph at its size, before a record is stored and before any other
    // event of the program runs.
    const QString path = Write("a.csv", "; QUL4400\r\n;\r\n" + CsvRecords(5000, 9));
    std::vector<std::string> order;
    struct Paints : QObject {
        std::vector<std::string>* order;
        std::map<QObject*, std::string> names;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && names.count(o))
                order->push_back(names[o] + (DataRec(1).Time.Filled() == 0 ? "" : " late"));
            return false;
        }
    } paints;
    paints.order = &order;
    QWidget* surface = G(1).CWGraph1->findChild<QWidget*>();  // the graph's drawing surface
    ASSERT_NE(surface, nullptr);
    paints.names = {{&G(1), "window"}, {G(1).Show_Legend, "legend"}, {surface, "graph"}};
    for (auto& [o, name] : paints.names) o->installEventFilter(&paints);
    // The main window is on the screen, as the user sees it when choosing the open.
    QWindow* screen = Main().Window()->windowHandle();
    for (QElapsedTimer t; !t.isValid() || (!(screen && screen->isExposed()) && t.elapsed() < 5000);
         screen = Main().Window()->windowHandle()) {
        if (!t.isValid()) t.start();
        QApplication::processEvents();
    }
    ASSERT_TRUE(screen && screen->isExposed());
    QTimer::singleShot(0, [&] { order.push_back("event"); });
    Open(path);
    const auto at = [&](const std::string& what) {
        return std::find(order.begin(), order.end(), what) - order.begin();
    };
    ASSERT_LT(at("event"), static_cast<std::ptrdiff_t>(order.size()));
    for (const char* drawn : {"window", "legend", "graph"})
        EXPECT_LT(at(drawn), at("event")) << drawn;
    EXPECT_EQ(RecCount(1), 5000);
}
