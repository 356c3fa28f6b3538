// The value read-out at the value cursor and the range labels of the range cursors.
#include "graph_window_fixture.h"

using namespace tv;
using tv::test::GraphWindowTest;

namespace {

// Value text naming its slot and record, for example Text(3, 7) gives "v3_7", so an expected
// caption can only match if the read-out took that column at that record.
QString Text(int slot, int r) {
    return QString("v%1_%2").arg(slot).arg(r);
}

// One load of set 1 and the nine legend captions that a read-out at record 7 must leave; model,
// tag, channel and path go to LoadRecords unchanged.
struct ReadoutCase {
    const char* model;
    const char* tag;
    // LoadRecords writes this number as text into Label3(5).
    int channel;
    const char* path;
    std::vector<int> filled;        // columns the file's load filled
    std::vector<QString> expected;  // legend items 1..9 after the read-out ("" = untouched)
};

}  // namespace

// Adds two helpers to the graph window fixture: a read-out at a given record, and a way to mark
// legend items so that untouched ones can be seen.
class CursorTest : public GraphWindowTest {
  protected:
    // Moves the value cursor onto record r and reports it moved.
    void ReadAt(int r) {
        // The cursor is made visible and placed before the moved event is raised, so the handler
        // finds the state a drag would leave; 40 is the y passed with the event.
        G().Cursors(1).SetVisible(true);
        G().Cursors(1).SetXPosition(TimeOf(r));
        W().CWGraph1_CursorMoved(1, TimeOf(r), 40, false);
    }
    // Writes "old" into items 1 to 9, so an item the read-out skips can be told from one it
    // writes; an empty expected entry in a case stands for "old".
    void MarkLegend() {
        for (int i = 1; i <= 9; ++i) W().Label(i)->SetCaption("old");
    }
};

TEST_F(CursorTest, ReadoutNamesAndValuesByModel) {
    // GraphText keys 4, 5 and 6 give the three channel item names; the fixture's SetUp checks that
    // key 4 reads "PV".
    const QString pv = Lang.GraphText(4), sp = Lang.GraphText(5), mv = Lang.GraphText(6);
    auto g = [](int key) { return Lang.GraphText(key); };
    // With all channels loaded, slots 1 to 3 belong to channel 1, slots 4 to 6 to channel 2 and
    // slots 7 to 9 to channel 3, each named "CH n" before its item.
    const std::vector<QString> allChannels = {
        "CH 1 " + pv + " : v1_7", "CH 1 " + sp + " : v2_7", "CH 1 " + mv + " : v3_7",
        "CH 2 " + pv + " : v4_7", "CH 2 " + sp + " : v5_7", "CH 2 " + mv + " : v6_7",
        "CH 3 " + pv + " : v7_7", "CH 3 " + sp + " : v8_7", "CH 3 " + mv + " : v9_7"};
    // Each case fills only the slots its layout reads: QUL4100-R7 fills 1, 2, 3 and 6, and its
    // fourth item shows slot 6. QUL270 expects every item to stay untouched.
    const std::vector<ReadoutCase> cases = {
        {"QUL4400",
         "",
         0,
         "/d/z.LOG",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {g(12) + " : v1_7", g(13) + " : v2_7", g(14) + " : v3_7", g(15) + " : v4_7",
          g(16) + " : v5_7", g(17) + " : v6_7", g(18) + " : v7_7", g(19) + " : v8_7",
          g(20) + " : v9_7"}},
        {"QUL4500",
         "CH3",
         3,
         "/d/c.csv",
         {1, 2, 3},
         {"CH3 " + pv + " : v1_7", "CH3 " + sp + " : v2_7", "CH3 " + mv + " : v3_7", "", "", "", "",
          "", ""}},
        {"QUL4500", "", 0, "/d/c.csv", {1, 2, 3, 4, 5, 6, 7, 8, 9}, allChannels},
        // No tag, though the tag line ends in a digit: the file holds all channels.
        {"QUL4500", "", 5, "/d/c.csv", {1, 2, 3, 4, 5, 6, 7, 8, 9}, allChannels},
        {"QUL4100-R7",
         "",
         0,
         "/d/r7.LOG",
         {1, 2, 3, 6},
         {pv + " : v1_7", sp + " : v2_7", g(21) + " : v3_7", g(22) + " : v6_7", "", "", "", "",
          ""}},
        {"QUL4300",
         "",
         0,
         "/d/t.csv",
         {1, 2, 3, 4, 5, 6},
         {pv + " : v1_7", sp + " : v2_7", mv + " : v3_7", g(8) + " : v4_7", g(9) + " : v5_7",
          g(10) + " : v6_7", "", "", ""}},
        {"QUL4200",
         "CH2",
         0,
         "/d/two.LOG",
         {1, 2, 3},
         {"CH2 " + pv + " : v1_7", "CH2 " + sp + " : v2_7", "CH2 " + mv + " : v3_7", "", "", "", "",
          "", ""}},
        {"QUL220",
         "",
         0,
         "/d/old.DAT",
         {1, 2, 3, 4, 5, 6},
         {"CH 1 " + pv + " : v1_7", "CH 1 " + sp + " : v2_7", "CH 1 " + mv + " : v3_7",
          "CH 2 " + pv + " : v4_7", "CH 2 " + sp + " : v5_7", "CH 2 " + mv + " : v6_7", "", "",
          ""}},
        {"QUL270", "", 0, "/d/o.csv", {1, 2, 3}, {"", "", "", "", "", "", "", "", ""}},
    };
    for (const ReadoutCase& c : cases) {
        // The model and tag label each failure, since several cases share a model.
        SCOPED_TRACE(c.model + std::string(" ") + c.tag);
        // Each case reloads 20 records, 10 seconds apart, so record 7 exists in every case.
        LoadRecords(c.model, c.tag, c.channel, c.path, 20, c.filled, Text);
        // The marks go on after the load, so nothing the load writes can hide an item that the
        // read-out skipped.
        MarkLegend();
        ReadAt(7);
        for (int i = 1; i <= 9; ++i) {
            const QString want = c.expected[static_cast<size_t>(i - 1)];
            EXPECT_EQ(W().Label(i)->Caption(), want.isEmpty() ? QString("old") : want) << i;
        }
        // The time caption is two spaces and then the written time of record 7. Its x is record
        // 7's time and its y is 60, which is 20 above the 40 passed with the event.
        EXPECT_EQ(G().Annotations(1).Caption(), "  " + GeneralDateText(Written(7)));
        EXPECT_DOUBLE_EQ(G().Annotations(1).CaptionX(), TimeOf(7));
        EXPECT_DOUBLE_EQ(G().Annotations(1).CaptionY(), 60);
    }
}

// A read-out at record 20 first leaves the time caption on that record, so the later checks show
// that switching the tool on reads the record anew.
TEST_F(CursorTest, TurningTheCursorOnReadsOutTheRecordItStandsOn) {
    LoadRecords("QUL4300", "", 0, "/d/t.csv", 200, {1, 2, 3, 4, 5, 6}, Text);
    ReadAt(20);  // a read-out far from where the cursor will stand
    // Image1_Click(10) toggles the value-cursor tool; because ReadAt left cursor 1 visible, this
    // first click turns it off.
    W().Image1_Click(10);
    ASSERT_FALSE(G().Cursors(1).Visible());
    // Zoomed in and scrolled on, the cursor comes on in the middle of the visible range.
    G().Axes(1).SetMinMax(TimeOf(120), TimeOf(160));
    W().Image1_Click(10);
    ASSERT_TRUE(G().Cursors(1).Visible());
    const int64_t r = G().Cursors(1).PointIndex();
    ASSERT_EQ(r, 140);
    EXPECT_EQ(G().Annotations(1).Caption(), "  " + GeneralDateText(Written(r)));
    // A QUL4300 without a tag names its items without a channel prefix, and item 6 takes key 10,
    // as in the case table above.
    EXPECT_EQ(W().Label(1)->Caption(), Lang.GraphText(4) + " : v1_140");
    EXPECT_EQ(W().Label(6)->Caption(), Lang.GraphText(10) + " : v6_140");
    EXPECT_DOUBLE_EQ(G().Annotations(1).CaptionX(), TimeOf(140));
    EXPECT_TRUE(G().Annotations(1).Visible());
}

// For each value-axis range, the tool is turned on, dragged and turned off again, and the time
// caption's y must stay within the axis range each time.
TEST_F(CursorTest, TheTimeShowsInsideThePlotAreaAtEveryScale) {
    // A value of 140 under the cursor: its time stands 20 above it, which some scales do not
    // reach; switched on or dragged, the time stays inside the value range.
    LoadRecords("QUL4300", "", 0, "/d/t.csv", 50, {1, 2, 3, 4, 5, 6},
                [](int, int) { return QString("140"); });
    // The ranges are: one holding 160, a wider one, one whose top of 150 lies below 160, one
    // wholly below the value and one wholly above it.
    for (const auto& [lo, hi] :
         {std::pair{0.0, 200.0}, {0.0, 300.0}, {-20.0, 150.0}, {-80.0, -20.0}, {200.0, 400.0}}) {
        SCOPED_TRACE(lo);
        G().Axes(3).SetMinMax(lo, hi);
        // Turns the tool on; the click at the end of the loop turns it off, so each pass starts
        // with it off.
        W().Image1_Click(10);
        ASSERT_TRUE(G().Cursors(1).Visible());
        const CWAnnotation& time = G().Annotations(1);
        EXPECT_TRUE(time.Visible());
        EXPECT_EQ(time.Caption(), "  " + GeneralDateText(Written(G().Cursors(1).PointIndex())));
        EXPECT_GE(time.CaptionY(), lo);
        EXPECT_LE(time.CaptionY(), hi);
        // A drag onto record 10 with y 140 and the flag set to true must also keep the caption
        // inside the range.
        W().CWGraph1_CursorMoved(1, TimeOf(10), 140, true);
        EXPECT_GE(time.CaptionY(), lo);
        EXPECT_LE(time.CaptionY(), hi);
        W().Image1_Click(10);
    }
}

TEST_F(CursorTest, RangeUpdateKeepsLabelsAndShadowsCurrent) {
    // The range tool is tested on 100 records with only slots 1 to 3 filled.
    LoadRecords("QUL4300", "", 0, "/d/t.csv", 100, {1, 2, 3}, Text);
    W().Image1_Click(11);
    // Annotation 2's x is taken before cursor 3 moves; moving cursor 3 must not shift it.
    const double annotation2 = G().Annotations(2).CaptionX();
    // Three seconds past record 60, and well short of record 61 ten seconds later.
    G().Cursors(3).SetXPosition(TimeOf(60) + 3);  // between two records
    W().CWGraph1_CursorMoved(3, 0, 55, true);
    EXPECT_DOUBLE_EQ(G().Annotations(2).CaptionX(), annotation2);
    // The label shows cursor 3's exact time, 3 seconds past record 60, after the prefix "2."; it
    // does not show the record's time.
    EXPECT_EQ(W().Label1(3)->Caption(),
              "2." + FormatDateTime(static_cast<DateTime>(TimeOf(60) + 3), "yyyy-MM-dd hh:mm:ss"));
    // Annotation 3 is label 3 with one trailing space, and its y is the 55 passed with the event.
    EXPECT_EQ(G().Annotations(3).Caption(), W().Label1(3)->Caption() + " ");
    EXPECT_DOUBLE_EQ(G().Annotations(3).CaptionY(), 55);
    // Shadow cursor 5 follows cursor 3 onto record 60, the record before the cursor's position.
    EXPECT_EQ(G().Cursors(5).PointIndex(), 60);

    G().Cursors(2).SetXPosition(TimeOf(12));
    W().CWGraph1_CursorMoved(2, 0, 30, false);
    EXPECT_EQ(G().Cursors(4).PointIndex(), 12);
    // Annotation 2 is label 2 with one leading space. Its expected y is 50, not the 30 passed with
    // this false-flagged move, while the true-flagged move above kept its 55.
    EXPECT_EQ(G().Annotations(2).Caption(), " " + W().Label1(2)->Caption());
    EXPECT_DOUBLE_EQ(G().Annotations(2).CaptionY(), 50);
}

// Escape puts the arrow pointer back but leaves the graph's track mode at the 7 set before.
TEST_F(CursorTest, EscapeRestoresThePointerOnly) {
    W().SetMousePointer(11);
    G().SetTrackMode(7);
    int16_t key = 27;
    W().CWGraph1_KeyPressed(key);
    EXPECT_EQ(W().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(G().TrackMode(), 7);
}
