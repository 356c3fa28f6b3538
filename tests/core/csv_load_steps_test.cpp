// The steps of a CSV load in their order, the load guard that keeps a second load out, and
// a step taken out of order refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "csvload.h"
#include "csvreader.h"
#include "error.h"
#include "fake_graph_window.h"
#include "loadguard.h"
#include "modDefine.h"

namespace tv {
namespace {

class CsvLoadSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSharedState();
        frmObject(1) = &window;
        frmNo = 1;
        ModelName(1) = "QUL4200";
        window.Label3(5)->SetCaption("0");
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("a.csv");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "; QUL4200\r\n;\r\n"
            "2024-03-05 10:00:00,1,2,3\r\n"
            "2024-03-05 10:00:01,4,5,6\r\n"
            "2024-03-05 10:00:02,7,8,9\r\n");
    }
    void TearDown() override { ResetSharedState(); }

    test::FakeGraphWindow window{1};
    QTemporaryDir dir;
    QString path;
};

TEST_F(CsvLoadSteps, EachStepLeavesTheRecordCountItSays) {
    CsvLoad load(1, path);
    ASSERT_FALSE(load.Refused());
    EXPECT_TRUE(LoadGuard::Busy());
    CsvLoad::Counted counted = load.Count();
    EXPECT_EQ(counted.Records(), 3);
    EXPECT_EQ(RecCount(1), 3);
    CsvLoad::Sized sized = load.Size(std::move(counted));
    EXPECT_EQ(sized.Records(), 3);
    EXPECT_EQ(DataRec(1).Time.UBound(), 3);
    const std::optional<CsvLoad::Parsed> parsed = load.Parse(std::move(sized));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Records(), 3);
    EXPECT_EQ(RecCount(1), 3);
    load.HandOff(*parsed, *window.CWGraph1);
    EXPECT_EQ(TimeFirst(1), MakeDateTime(2024, 3, 5, 10, 0, 0));
    EXPECT_EQ(TimeLast(1), MakeDateTime(2024, 3, 5, 10, 0, 2));
    EXPECT_EQ(window.CWGraph1->Plots(3).PointCount(), 3);
    load.End();
    EXPECT_FALSE(LoadGuard::Running());
    EXPECT_FALSE(LoadGuard::Busy());
}

TEST_F(CsvLoadSteps, AStepOutOfOrderIsRefused) {
    struct Case {
        const char* what;
        // Breaks the order between a load's count and its sizing.
        std::function<void(CsvLoad& load, CsvLoad::Counted& counted, LoadGuard& reading)> breaks;
    } cases[] = {
        {"window events between the count and the sizing",
         [](CsvLoad&, CsvLoad::Counted&, LoadGuard& reading) { reading.LetEventsRun(); }},
        {"a count used twice", [](CsvLoad& load, CsvLoad::Counted& counted,
                                  LoadGuard&) { load.Size(std::move(counted)); }},
        {"a step after the end", [](CsvLoad& load, CsvLoad::Counted&, LoadGuard&) { load.End(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The load inside a file read, as an open runs it.
        LoadGuard reading(LoadKind::FileRead);
        CsvLoad load(1, path);
        ASSERT_FALSE(load.Refused());
        CsvLoad::Counted counted = load.Count();
        c.breaks(load, counted, reading);
        const auto sizedBefore = DataRec(1).Time.Store();
        EXPECT_THROW(load.Size(std::move(counted)), RuntimeError);
        // Refused before anything was sized.
        EXPECT_EQ(DataRec(1).Time.Store(), sizedBefore);
    }

    // A result of an earlier load.
    std::optional<CsvLoad::Counted> earlier;
    {
        CsvLoad first(1, path);
        earlier.emplace(first.Count());
        first.End();
    }
    CsvLoad second(1, path);
    const auto sizedBefore = DataRec(1).Time.Store();
    EXPECT_THROW(second.Size(std::move(*earlier)), RuntimeError);
    EXPECT_EQ(DataRec(1).Time.Store(), sizedBefore);
}

TEST(LoadGuardTest, ALoadRunsAloneButForTheCsvReadOfAFileRead) {
    struct Case {
        LoadKind running, asked;
        bool held;
    } cases[] = {
        {LoadKind::FileRead, LoadKind::CsvRead, true},    // the open's or the switch's reader
        {LoadKind::FileRead, LoadKind::FileRead, false},  // a second open or switch
        {LoadKind::FileRead, LoadKind::Combine, false},
        {LoadKind::CsvRead, LoadKind::CsvRead, false},
        {LoadKind::CsvRead, LoadKind::FileRead, false},
        {LoadKind::CsvRead, LoadKind::Combine, false},
        {LoadKind::Combine, LoadKind::Combine, false},
        {LoadKind::Combine, LoadKind::CsvRead, false},
        {LoadKind::Combine, LoadKind::FileRead, false},
    };
    int ended = 0;
    LoadGuard::OnLoadsEnded([&] { ++ended; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.running) << " then " << static_cast<int>(c.asked));
        ended = 0;
        {
            LoadGuard first(c.running);
            ASSERT_TRUE(first.Held());
            {
                LoadGuard second(c.asked);
                EXPECT_EQ(second.Held(), c.held);
                EXPECT_TRUE(LoadGuard::Running(c.asked) || !c.held);
                if (!second.Held()) {
                    EXPECT_THROW(second.LetEventsRun(), RuntimeError);
                }
            }
            EXPECT_TRUE(LoadGuard::Running(c.running));
            // A combine is busy once it reads; a CSV read from its start; a file read only
            // through the CSV read inside it.
            if (c.running == LoadKind::Combine) {
                EXPECT_FALSE(LoadGuard::Busy());
                first.BecomeBusy();
            }
            EXPECT_EQ(LoadGuard::Busy(), c.running != LoadKind::FileRead);
            EXPECT_EQ(ended, c.running == LoadKind::FileRead && c.held ? 1 : 0);
        }
        EXPECT_FALSE(LoadGuard::Running());
        EXPECT_FALSE(LoadGuard::Busy());
        // What waits for the loads is told once, when the last busy one has ended.
        EXPECT_EQ(ended, c.running == LoadKind::FileRead && !c.held ? 0 : 1);
    }
    LoadGuard::OnLoadsEnded({});
}

}  // namespace
}  // namespace tv
