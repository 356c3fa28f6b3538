// Legend items, the value-cursor tool and the range tool, with the range-cursor insets.
#include <QPushButton>

#include "fpspread.h"
#include "frmDataGraph_view.h"
#include "graph_window_fixture.h"

using namespace tv;
using tv::test::GraphWindowTest;

namespace {

// Value text slot * 100 + r, for example slot 2 at record 15 gives "215".
QString Number(int slot, int r) {
    return QString::number(slot * 100 + r);
}

}  // namespace

// Each pair maps a span to its inset. A row's upper bound and that bound plus one fall on either
// side of a step, for example 180 gives 20 and 181 gives 60. Spans above 86400, and -1, map to
// 39600.
TEST(RangeInsetTest, FirstRowWhoseBoundsHoldTheSpan) {
    const std::pair<int64_t, int64_t> cases[] = {
        {0, 20},         {180, 20},     {181, 60},      {600, 60},      {601, 300},
        {3600, 300},     {3601, 3000},  {10800, 3000},  {10801, 3600},  {21600, 3600},
        {21601, 7200},   {43200, 7200}, {43201, 18000}, {86400, 18000}, {86401, 39600},
        {864000, 39600}, {-1, 39600}};
    for (const auto& [span, inset] : cases) EXPECT_EQ(RangeInset(span), inset) << span;
}

using LegendTest = GraphWindowTest;

// 20000 records 10 seconds apart cover 199990 seconds, so every span tried lies inside the data.
TEST_F(LegendTest, RangeToolPlacesItsCursorsInsideTheVisibleSpan) {
    LoadRecords("QUL4300", "", 0, "/data/a.csv", 20000, {1, 2, 3, 4, 5, 6}, Number, 10);
    const double lo = TimeOf(1);
    for (const auto& [span, inset] :
         {std::pair{180, 20}, {181, 60}, {86400, 18000}, {86401, 39600}}) {
        G().Axes(1).SetMinMax(lo, lo + span);
        W().Image1_Click(11);
        ASSERT_TRUE(G().Cursors(2).Visible()) << span;
        // The cursors stand an inset inside each end: a span of 181 has an inset of 60, which puts
        // them at lo + 60 and lo + 121.
        EXPECT_DOUBLE_EQ(G().Cursors(2).XPosition(), lo + inset) << span;
        EXPECT_DOUBLE_EQ(G().Cursors(3).XPosition(), lo + span - inset) << span;
        // Turning the range tool on also sets track mode 2, checks legend item 11 and shows
        // Command2.
        EXPECT_EQ(G().TrackMode(), 2);
        EXPECT_TRUE(LegendChecked(1)(11));
        EXPECT_FALSE(W().Command2->isHidden());
        EXPECT_EQ(W().Label1(2)->Caption(),
                  "1." + FormatDateTime(static_cast<DateTime>(lo + inset), "yyyy-MM-dd hh:mm:ss"));
        // Right after the tool is turned on, annotation 3 holds label 3 with two spaces on each
        // side.
        EXPECT_EQ(G().Annotations(3).Caption(), "  " + W().Label1(3)->Caption() + "  ");
        W().Image1_Click(11);  // off again
        EXPECT_FALSE(G().Cursors(2).Visible());
        EXPECT_FALSE(LegendChecked(1)(11));
    }
}

TEST_F(LegendTest, TheTwoToolsExcludeEachOther) {
    LoadRecords("QUL4300", "", 0, "/data/a.csv", 100, {1, 2, 3, 4, 5, 6}, Number);
    // The range tool is turned on and its result grid opened, so the switch below must undo both.
    W().Image1_Click(11);
    W().Command2_Click();
    ASSERT_FALSE(W().fpSpread1->isHidden());

    W().Label_Click(10);  // the text does what the icon does
    EXPECT_FALSE(G().Cursors(2).Visible());
    EXPECT_FALSE(G().Cursors(3).Visible());
    EXPECT_TRUE(W().Label1(2)->isHidden());
    EXPECT_TRUE(W().Command2->isHidden());
    EXPECT_TRUE(W().fpSpread1->isHidden());
    EXPECT_FALSE(G().Annotations(2).Visible());
    EXPECT_FALSE(LegendChecked(1)(11));
    ASSERT_TRUE(G().Cursors(1).Visible());
    EXPECT_TRUE(LegendChecked(1)(10));
    // The cursor comes on in the middle and rests on a record there; its read-out places the
    // time beside it.
    const double centre = (TimeOf(1) + TimeOf(100)) / 2;
    // The centre falls 5 seconds from records 50 and 51 alike, so a cursor resting on either one
    // passes.
    EXPECT_NEAR(G().Cursors(1).XPosition(), centre, 5);
    EXPECT_DOUBLE_EQ(G().Annotations(1).CaptionX(), G().Cursors(1).XPosition());
    const int64_t r = G().Cursors(1).PointIndex();
    EXPECT_EQ(G().Annotations(1).Caption(), "  " + GeneralDateText(Written(r)));

    // Clicking the range icon again swaps back: the value cursor and its time go off.
    W().Image1_Click(11);
    EXPECT_FALSE(G().Cursors(1).Visible());
    EXPECT_FALSE(G().Annotations(1).Visible());
    EXPECT_FALSE(LegendChecked(1)(10));
    EXPECT_TRUE(G().Cursors(2).Visible());
}

TEST_F(LegendTest, AValueItemClickedTwiceIsAsBefore) {
    LoadRecords("QUL4300", "", 0, "/data/a.csv", 50, {1, 2, 3, 4, 5, 6}, Number);
    // The colour before toggling, which the second click must bring back.
    const VbColor first = FromQColor(W().Label(4)->palette().color(QPalette::WindowText));
    W().Image1_Click(4);
    EXPECT_FALSE(G().Plots(4).Visible());
    EXPECT_FALSE(LegendChecked(1)(4));
    // A hidden item's text takes the fixed colour 0xC0C0C0.
    EXPECT_EQ(FromQColor(W().Label(4)->palette().color(QPalette::WindowText)), 0xC0C0C0);
    W().Label_Click(4);
    EXPECT_TRUE(G().Plots(4).Visible());
    EXPECT_TRUE(LegendChecked(1)(4));
    EXPECT_EQ(FromQColor(W().Label(4)->palette().color(QPalette::WindowText)), first);
    W().Label_Click(0);  // the legend title changes nothing
    EXPECT_TRUE(LegendChecked(1)(4));
}

TEST_F(LegendTest, RelativeRangeLabelsShowElapsedHours) {
    // Relative axis positions are elapsed seconds; 26 h 5 min must not read as 02:05:00.
    LoadRecords("QUL4300", "", 0, "/data/a.csv", 100, {1, 2, 3}, Number);
    // With Label3(0) set to "0", the range labels below are expected as elapsed
    // hours:minutes:seconds.
    W().Label3(0)->SetCaption("0");
    const double elapsed = 26 * 3600 + 5 * 60;
    G().Axes(1).SetMinMax(elapsed - 18000, elapsed - 18000 + 86400);  // inset 5 h
    W().Image1_Click(11);
    // A span of 86400 has an inset of 18000, so cursor 2 stands at exactly 26 hours 5 minutes.
    EXPECT_EQ(W().Label1(2)->Caption(), "1.26:05:00");
    // 100 hours and 7 seconds: hours past 99 are shown whole.
    G().Cursors(3).SetXPosition(100 * 3600 + 7);
    W().CWGraph1_CursorMoved(3, 0, 50, false);
    EXPECT_EQ(W().Label1(3)->Caption(), "2.100:00:07");
}

// Without LoadRecords set 1 holds no records, so the tool turns on with no time to show.
TEST_F(LegendTest, ValueCursorWithoutRecordsStaysOnWithoutItsTime) {
    W().Image1_Click(10);
    EXPECT_TRUE(G().Cursors(1).Visible());
    EXPECT_TRUE(LegendChecked(1)(10));
    EXPECT_FALSE(G().Annotations(1).Visible());
}
