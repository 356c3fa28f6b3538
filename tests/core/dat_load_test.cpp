/*
 * Loads generated DAT files through FuncReadDatFile into window 1's shared state and checks the
 * columns, times, plots and messages that result. The fixture registers a fake graph window as
 * window 1. Each Load writes the bytes to DATA.DAT in the program folder and reads them into that
 * window's graph, so later loads in the same test show what a new file replaces and what it keeps.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "../../tools/sampleformat.h"
#include "datreader.h"
#include "fake_graph_window.h"
#include "modDefine.h"
#include "msgbox.h"
#include "program_folder.h"

using namespace tv;

namespace {

// The records are identical and 30 s apart. Both channels scale raw 0 to 30000 onto -50.0 to
// 100.0, so 15000 reads 25.0 and 15010 reads 25.1.
std::string DatBytes(const std::string& model, int records) {
    tvsamples::DatSetup s;
    s.model = model;
    s.dateWord = 0x3105;
    s.timeWord = 0xDB5E;
    s.interval = 30;
    s.channel[0] = {1000, -500, 1};
    s.channel[1] = {1000, -500, 1};
    std::string bytes = tvsamples::DatHeader(s);
    for (int r = 0; r < records; ++r)
        tvsamples::AppendDatRecord(bytes, {15000, 0, 15010, 3000, 0}, {0, 30000, 0, 0, 9});
    return bytes;
}

class DatLoadTest : public ::testing::Test {
  protected:
    // frmObject and frmNo are global, so the fake window is registered for each test and TearDown
    // undoes the shared state.
    void SetUp() override {
        test::SetUpSharedState(dir);
        frmObject(1) = &window;
        frmNo = 1;
    }
    void TearDown() override { test::TearDownSharedState(); }
    void Load(const std::string& bytes) {
        const QString path = dir.filePath("DATA.DAT");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        FuncReadDatFile(window.CWGraph1, path);
    }
    CWGraph& graph() { return *window.CWGraph1; }

    test::ProgramFolder dir;
    test::FakeGraphWindow window;
};

const DateTime kStart = MakeDateTime(2024, 8, 5, 13, 45, 30);

}  // namespace

TEST_F(DatLoadTest, ModelFromTheFileAndPlotsByModel) {
    DataRec(1).PV3.Redim(1);
    DataRec(1).PV3.Append("kept");
    graph().Plots(4).SetYAxis(2);
    Load(DatBytes("QUL220", 4));
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    EXPECT_EQ(ModelName(1), "QUL220");
    EXPECT_EQ(RecCount(1), 4);
    EXPECT_EQ(TimeFirst(1), kStart);
    // Four records 30 s apart end (4 - 1) × 30 = 90 s after the start.
    EXPECT_EQ(TimeLast(1), kStart + 90);
    EXPECT_DOUBLE_EQ(window.CWSlide7->Axis().Maximum(), double(kStart + 90));
    EXPECT_DOUBLE_EQ(graph().Axes(1).Minimum(), double(kStart));
    // The PV, SP and MV of two channels fill plots 1 to 6.
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(graph().Plots(p).PointCount(), p <= 6 ? 4 : 0) << p;
    // The load puts plot 4 on axis 3, whatever axis it was set to before.
    EXPECT_EQ(graph().Plots(4).YAxis(), 3);
    EXPECT_EQ(DataRec(1).SP1.Text(1), "25.1");   // selector 0: the second set-point word
    EXPECT_EQ(DataRec(1).SP2.Text(1), "100.0");  // selector 9: the first
    EXPECT_EQ(DataRec(1).MV1.Text(4), "10.0");
    EXPECT_EQ(DataRec(1).PV3.Text(1), "kept");  // channel 3 is not touched
    EXPECT_FALSE(window.BusyShown());

    // A QUL210 file after a QUL220 one fills plots 1 to 3 only, and leaves channel 2 resized but
    // empty.
    Load(DatBytes("QUL210", 2));
    EXPECT_EQ(ModelName(1), "QUL210");
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(graph().Plots(p).PointCount(), p <= 3 ? 2 : 0) << p;
    EXPECT_EQ(DataRec(1).PV2.UBound(), 2);
    EXPECT_EQ(DataRec(1).PV2.Filled(), 0);

    // A model of neither kind: channel 1 and the ranges, no plot, no message.
    Load(DatBytes("ABC123", 3));
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    EXPECT_EQ(ModelName(1), "ABC123");
    EXPECT_EQ(DataRec(1).PV1.Filled(), 3);
    EXPECT_EQ(TimeLast(1), kStart + 60);
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(graph().Plots(p).PointCount(), 0) << p;
}

TEST_F(DatLoadTest, ShortFilesEndWithTheMessage) {
    Load(DatBytes("QUL220", 2));
    ModelName(1) = "before";
    const std::string full = DatBytes("QUL210", 0);
    struct Case {
        size_t size;
        const char* model;
    } cases[] = {{0, "before"}, {70, "before"}, {100, "QUL210"}, {512, "QUL210"}};
    int messages = 0;
    for (const Case& c : cases) {
        ModelName(1) = "before";
        Load(full.substr(0, c.size));
        SCOPED_TRACE(c.size);
        ASSERT_EQ(RecordedMsgBoxes().size(), size_t(++messages));
        EXPECT_EQ(RecordedMsgBoxes().back().title, QString::fromUtf8("파일 확인"));
        EXPECT_EQ(ModelName(1), c.model);
        EXPECT_EQ(RecCount(1), 0);
        EXPECT_FALSE(window.BusyShown());
        EXPECT_EQ(window.MousePointer(), 0);
    }
    EXPECT_EQ(DataRec(1).PV1.Filled(), 2);  // the earlier file's columns stay
    EXPECT_EQ(TimeLast(1), kStart + 30);
    QFile log(AppPath + "Tarvello.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each failed load adds one log entry naming the read routine.
    EXPECT_EQ(log.readAll().count("modFunc_Quv.FuncReadFile  "), messages);
}
