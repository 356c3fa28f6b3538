/*
 * Tests FuncReadFile, which reads a binary LOG file into window 1's record set and draws it on a
 * fake graph window. Each test writes bytes built by the tvsamples helpers into the scratch
 * folder, sets ModelName and ChannelTag for window 1 as the open command does, then calls
 * FuncReadFile. The checks cover record count, time range, axis and slider limits, plot point
 * counts, data columns, the busy panel, the log file and the message boxes recorded instead of
 * shown.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "../../tools/sampleformat.h"
#include "fake_graph_window.h"
#include "logreader.h"
#include "modDefine.h"
#include "modeltable.h"
#include "msgbox.h"
#include "program_folder.h"

using namespace tv;

namespace {

std::string LogBytes(const std::string& model, const std::string& tag, int n, int records) {
    std::string bytes = tvsamples::LogHeader(model, tag);
    for (int r = 0; r < records; ++r) {
        std::vector<double> v;
        // Value j of record r is 10 * j + r, so value 9 of the fifth record (r = 4) is 94.
        for (int j = 1; j <= n; ++j) v.push_back(10 * j + r);
        // Records are 60 seconds apart, so the fifth record lies 240 seconds after the base time.
        tvsamples::AppendLogRecord(bytes, 60 * r, v.data(), n);
    }
    return bytes;
}

class LogLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::SetUpSharedState(dir);
        // The busy label text comes from GraphText(26); the fake window becomes window 1 and the
        // current form.
        Lang.GraphText(26) = "Loading";
        frmObject(1) = &window;
        frmNo = 1;
    }
    void TearDown() override { test::TearDownSharedState(); }

    // Writes the file and loads it as the open command does: model and tag set first.
    void Load(const QString& name, const QString& model, const QString& tag,
              const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        ModelName(1) = model;
        ChannelTag(1) = tag;
        // Cleared so that only the pointer values set during this load are compared.
        window.pointers.clear();
        FuncReadFile(window.CWGraph1, path);
    }
    CWGraph& graph() { return *window.CWGraph1; }
    QByteArray LogText() {
        QFile f(AppPath + "Tarvello.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::ProgramFolder dir;
    test::FakeGraphWindow window;
};

// Must equal the fourteen-digit time at the start of the file names used below.
const DateTime kBase = MakeDateTime(2024, 8, 5, 13, 45, 30);

}  // namespace

TEST_F(LogLoadTest, NineValuesDrawNinePlotsWithFourAndFiveOnTheMeasuredAxis) {
    // Plots 4 and 5 start on axis 2, so a move to axis 3 is visible.
    graph().Plots(4).SetYAxis(2);
    graph().Plots(5).SetYAxis(2);
    Load("20240805134530_QUL4500.LOG", "QUL4500", "", LogBytes("QUL4500", "", 9, 5));
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    EXPECT_EQ(RecCount(1), 5);
    EXPECT_EQ(TimeFirst(1), kBase);
    EXPECT_EQ(TimeLast(1), kBase + 240);
    EXPECT_DOUBLE_EQ(graph().Axes(1).Minimum(), double(kBase));
    EXPECT_DOUBLE_EQ(graph().Axes(1).Maximum(), double(kBase + 240));
    EXPECT_DOUBLE_EQ(window.CWSlide7->Axis().Minimum(), double(kBase));
    EXPECT_DOUBLE_EQ(window.CWSlide7->Axis().Maximum(), double(kBase + 240));
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(graph().Plots(p).PointCount(), 5) << p;
    EXPECT_EQ(graph().Plots(4).YAxis(), 3);
    EXPECT_EQ(graph().Plots(5).YAxis(), 3);
    // MV3 holds the ninth value: 10 * 9 + 4 = 94.
    EXPECT_EQ(DataRec(1).MV3.Text(5), "94");
    EXPECT_EQ(window.pointers, (std::vector<int>{11, 0}));
    EXPECT_FALSE(window.BusyShown());
    EXPECT_EQ(window.Label6->Caption(), "Loading" + QString(36, '.'));

    // A three-value file into the same set: plots 4 to 9 are empty, so are their columns.
    Load("20240805134530_QUL4500_CH2.LOG", "QUL4500", "CH2", LogBytes("QUL4500", "CH2", 3, 2));
    // The second load replaces the first: two records, and MV3 is resized to 2 but left unfilled.
    EXPECT_EQ(RecCount(1), 2);
    EXPECT_EQ(graph().Plots(3).PointCount(), 2);
    for (int p = 4; p <= 9; ++p) EXPECT_EQ(graph().Plots(p).PointCount(), 0) << p;
    EXPECT_EQ(DataRec(1).MV3.UBound(), 2);
    EXPECT_EQ(DataRec(1).MV3.Filled(), 0);
}

TEST_F(LogLoadTest, PlotsByModel) {
    struct Case {
        const char* model;
        const char* tag;
        int plots;
        int axisOfFourAndFive;  // 2 = left where it was
    } cases[] = {
        {"QUL4300", "", 6, 2},     {"QUL230", "CH1", 6, 2},  {"QUL4100", "", 6, 3},
        {"QUL4200", "CH1", 3, 2},  {"QUL4400", "CH1", 9, 3}, {"QUL4100-R7", "", 4, 2},
        {"QUL4500-R11", "", 3, 2}, {"QUL7000", "", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        graph().Plots(4).SetYAxis(2);
        graph().Plots(5).SetYAxis(2);
        // The value count depends on model and on whether a tag is set, so each file's records
        // have the size the reader expects.
        const int n = LogValueCount(c.model, *c.tag != '\0');
        Load("20240805134530.LOG", c.model, c.tag, LogBytes(c.model, c.tag, n, 3));
        EXPECT_TRUE(RecordedMsgBoxes().empty());
        for (int p = 1; p <= 9; ++p)
            EXPECT_EQ(graph().Plots(p).PointCount(), p <= c.plots ? 3 : 0) << p;
        // Among these cases only QUL4100 and QUL4400 move plots 4 and 5 to axis 3.
        EXPECT_EQ(graph().Plots(4).YAxis(), c.axisOfFourAndFive);
    }
    // The four-value variant draws its fourth value, held in MV2, as plot 4.
    EXPECT_EQ(RecCount(1), 3);
    Load("20240805134530.LOG", "QUL4100-R7", "", LogBytes("QUL4100-R7", "", 4, 3));
    // Value 4 of record 3 is 10 * 4 + 2 = 42, held in MV2 while PV2 and SP2 stay empty.
    EXPECT_EQ(DataRec(1).MV2.Text(3), "42");
    EXPECT_EQ(DataRec(1).PV2.Filled(), 0);
    EXPECT_EQ(DataRec(1).SP2.Filled(), 0);
}

TEST_F(LogLoadTest, FailuresLogShowTheMessageAndHideTheBusyPanel) {
    // A good load first, so each failure can be shown to leave TimeFirst as this load set it.
    Load("20240805134530.LOG", "QUL4400", "", LogBytes("QUL4400", "", 9, 3));
    const DateTime first = TimeFirst(1);
    const std::string header = tvsamples::LogHeader("QUL4400", "");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"20240805134530.LOG", header + std::string(75, '\0')},  // no whole record
        {"20240805134530.LOG", std::string()},                   // empty
        {"20240805134530.LOG", std::string(30, '\xFF')},         // garbage
        {"LOGFILE.LOG", LogBytes("QUL4400", "", 9, 3)},          // no base time in the name
    };
    int messages = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.bytes.size()));
        // Each failure adds one message box with the same text and title, hides the busy panel,
        // shows the legend, resets the pointer to 0 and empties every plot, while TimeFirst keeps
        // its earlier value.
        Load(c.name, "QUL4400", "", c.bytes);
        ASSERT_EQ(RecordedMsgBoxes().size(), size_t(++messages));
        EXPECT_EQ(RecordedMsgBoxes().back().text,
                  QString::fromUtf8("해당 파일은 데이타가 없거나 데이타 오류입니다."));
        EXPECT_EQ(RecordedMsgBoxes().back().title, QString::fromUtf8("파일 확인"));
        EXPECT_FALSE(window.BusyShown());
        EXPECT_FALSE(window.Show_Legend->isHidden());
        EXPECT_EQ(window.MousePointer(), 0);
        EXPECT_EQ(TimeFirst(1), first);
        for (int p = 1; p <= 9; ++p) EXPECT_EQ(graph().Plots(p).PointCount(), 0);
    }
    // A missing file also gives a message and sets RecCount to 0, but the columns of the earlier
    // good load stay filled.
    FuncReadFile(window.CWGraph1, dir.filePath("20240805134530_MISSING.LOG"));
    EXPECT_EQ(RecordedMsgBoxes().size(), size_t(++messages));
    EXPECT_EQ(RecCount(1), 0);
    EXPECT_EQ(DataRec(1).MV3.Filled(), 3);  // the columns of the earlier file stay
    const QList<QByteArray> log = LogText().split('\n');
    // One log line per message plus the empty piece after the last CR LF; the first line names
    // FuncReadFile.
    ASSERT_EQ(log.size(), messages + 1);
    EXPECT_TRUE(log[0].contains("modFunc_Quv.FuncReadFile  2")) << log[0].data();
}
