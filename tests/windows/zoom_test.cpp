// The zoom stack and the time scroller of the graph window.
#include "frmDataGraph_view.h"
#include "frmDataGraph_zoom.h"
#include "graph_window_fixture.h"

using namespace tv;
using tv::test::GraphWindowTest;

TEST(ZoomStackTest, TwentyLevelsThenNothingMoreIsRecorded) {
    int16_t count = 0;
    VbArray<double> mins(1, kZoomLevels), maxs(1, kZoomLevels);
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(PushZoom(count, mins, maxs, 1000.0 + i, 5000.4 - i), i <= 20) << i;
    EXPECT_EQ(count, 20);
    EXPECT_DOUBLE_EQ(mins(20), 1020);
    EXPECT_DOUBLE_EQ(maxs(20), 4980.4);  // the axis end as it was, not whole seconds
    for (int d = 20; d >= 2; --d) {
        const ZoomOutStep step = PopZoom(count, mins, maxs);
        ASSERT_EQ(step.kind, ZoomOutStep::Level);
        EXPECT_EQ(count, d - 1);
        EXPECT_DOUBLE_EQ(step.min, 1000 + d - 1);
        EXPECT_DOUBLE_EQ(step.max, 5000.4 - (d - 1));
    }
    EXPECT_EQ(PopZoom(count, mins, maxs).kind, ZoomOutStep::Whole);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mins(1), 0);
    EXPECT_EQ(PopZoom(count, mins, maxs).kind, ZoomOutStep::Nothing);
}

TEST(ScrollerTest, ShownWhileTheWindowEndsBeforeTheData) {
    const ScrollerSetup inside = AbsoluteScroller(1000.4, 1600.6, 5000);
    EXPECT_TRUE(inside.visible);
    EXPECT_DOUBLE_EQ(inside.width, 601);  // whole seconds of both ends
    EXPECT_DOUBLE_EQ(inside.maximum, 5000 - 601);
    EXPECT_DOUBLE_EQ(inside.value, 1000.4);
    EXPECT_FALSE(AbsoluteScroller(1000, 5000, 5000).visible);  // right edge on the last record
    const ScrollerSetup relative = RelativeScroller(100, 350.5, 1000);
    EXPECT_TRUE(relative.visible);
    EXPECT_DOUBLE_EQ(relative.width, 250.5);
    EXPECT_DOUBLE_EQ(relative.maximum, 749.5);
    EXPECT_FALSE(RelativeScroller(500, 1000, 1000).visible);
}

using ZoomHandlerTest = GraphWindowTest;

TEST_F(ZoomHandlerTest, ZoomFinishedRecordsTheRangeAndSetsUpTheScroller) {
    LoadRecords("QUL4300", "", 0, "/d/t.csv", 1000, {1, 2, 3},
                [](int, int r) { return QString::number(r); });
    W().Image1_Click(10);
    G().SetTrackMode(7);
    G().Axes(1).SetMinMax(TimeOf(100), TimeOf(200));
    W().CWGraph1_ZoomFinished();
    EXPECT_FALSE(G().Cursors(1).Visible());
    EXPECT_EQ(G().TrackMode(), 1);
    EXPECT_EQ(ZoomCount(1), 1);
    EXPECT_EQ(ZoomMin(1)(1), DataRec(1).Time(100));
    EXPECT_EQ(ZoomSpan(1), 1000);
    EXPECT_FALSE(W().CWSlide7->isHidden());
    EXPECT_DOUBLE_EQ(W().CWSlide7->Value(), TimeOf(100));
    EXPECT_DOUBLE_EQ(W().CWSlide7->Axis().Maximum(), TimeOf(1000) - 1000);
    // The axis follows the scroller and keeps its width, also at the left end.
    W().CWSlide7->SetValue(TimeOf(500));
    EXPECT_DOUBLE_EQ(G().Axes(1).Minimum(), TimeOf(500));
    EXPECT_DOUBLE_EQ(G().Axes(1).Maximum(), TimeOf(500) + 1000);
    // A zoom whose right edge is the last record hides the scroller.
    G().Axes(1).SetMinMax(TimeOf(900), TimeOf(1000));
    W().CWGraph1_ZoomFinished();
    EXPECT_TRUE(W().CWSlide7->isHidden());
    EXPECT_EQ(ZoomCount(1), 2);
}

TEST_F(ZoomHandlerTest, RelativeScrollerReachesTheStartAndIgnoresTheProgram) {
    LoadRecords("QUL4300", "", 0, "/d/t.csv", 1000, {1, 2, 3},
                [](int, int r) { return QString::number(r); });
    W().Label3(0)->SetCaption("0");
    TotalSpan(1) = 9990;
    W().CWSlide7->Axis().SetMinMax(0, 9990);
    G().Axes(1).SetMinMax(3000, 4000);
    W().CWGraph1_ZoomFinished();
    ASSERT_FALSE(W().CWSlide7->isHidden());
    EXPECT_DOUBLE_EQ(VisibleWidth(1), 1000);
    EXPECT_DOUBLE_EQ(W().CWSlide7->Axis().Maximum(), 8990);
    W().CWSlide7->SetValue(6000);
    EXPECT_DOUBLE_EQ(G().Axes(1).Minimum(), 6000);
    // The leftmost position is 0 in relative time; it moves the window back to the start.
    W().CWSlide7->SetValue(0);
    EXPECT_DOUBLE_EQ(G().Axes(1).Minimum(), 0);
    EXPECT_DOUBLE_EQ(G().Axes(1).Maximum(), 1000);
    // A value the program sets leaves the axis alone.
    SetScrollerValue(W(), 5000);
    EXPECT_DOUBLE_EQ(G().Axes(1).Minimum(), 0);
}
