// Minimum and maximum between the range cursors, into the result grid.
#include <QPushButton>

#include "fpspread.h"
#include "graph_window_fixture.h"
#include "numtext.h"

using namespace tv;
using tv::test::GraphWindowTest;

class RangeTest : public GraphWindowTest {
  protected:
    // Range tool on, shadow cursors on records first and last, then the calculation.
    void Calculate(int first, int last) {
        // Image1_Click(11) toggles the tool, so it is clicked only when the tool is off.
        if (!G().Cursors(2).Visible()) W().Image1_Click(11);
        // The shadow cursors 4 and 5 are placed directly; Command2_Click takes the range from
        // them.
        G().Cursors(4).SetXPosition(TimeOf(first));
        G().Cursors(5).SetXPosition(TimeOf(last));
        W().Command2_Click();
    }
    // Column 0 holds row names, column 1 the minimum and column 2 the maximum; row 0 holds the
    // heads.
    QString Cell(int col, int row) const { return window_->fpSpread1->GetText(col, row); }
    int64_t Rows() const { return window_->fpSpread1->MaxRows(); }
};

TEST_F(RangeTest, RowsByModelWithTheirExtremes) {
    // Slot s, record r: s * 10 + r / 10 for records 1..50; record 30 of every slot is 0.5.
    auto value = [](int s, int r) {
        // Records 20 to 35 of slot s run up to s * 10 + 3.5 at record 35, for example 23.5 for
        // slot 2. The 0.5 at record 30 lies below all of them, since the smallest other value is
        // 12.
        return r == 30 ? QString("0.5") : QString::number(s * 10 + r / 10.0);
    };
    struct Case {
        const char* model;
        const char* tag;
        int channel;
        const char* path;
        std::vector<int> keys;    // GraphText keys of the row names
        std::vector<int> filled;  // value column of each row
    };
    // Rows follow each model's layout: QUL4100-R7 lists slots 1, 2, 3 and 6 under keys 21 and 22.
    const Case cases[] = {
        {"QUL4200", "CH1", 0, "/d/a.csv", {4, 5, 6}, {1, 2, 3}},
        {"QUL220", "", 0, "/d/a.DAT", {4, 5, 6, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"QUL4100-R7", "", 0, "/d/a.LOG", {4, 5, 21, 22}, {1, 2, 3, 6}},
        {"QUL230", "", 0, "/d/a.csv", {4, 5, 6, 8, 9, 10}, {1, 2, 3, 4, 5, 6}},
        {"QUL4400",
         "",
         0,
         "/d/a.csv",
         {12, 13, 14, 15, 16, 17, 18, 19, 20},
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"QUL4500", "", 0, "/d/a.csv", {4, 5, 6, 4, 5, 6, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // No tag, though the tag line ends in a digit: the file holds all channels.
        {"QUL4500", "", 5, "/d/a.csv", {4, 5, 6, 4, 5, 6, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"QUL4500", "CH2", 2, "/d/a.csv", {4, 5, 6}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model + std::string(" ") + c.tag);
        // All nine slots are filled in every case, so the rows must come from the model's layout
        // and not from the columns that hold data.
        LoadRecords(c.model, c.tag, c.channel, c.path, 50, {1, 2, 3, 4, 5, 6, 7, 8, 9}, value);
        Calculate(20, 35);
        ASSERT_FALSE(W().fpSpread1->isHidden());
        EXPECT_EQ(Cell(0, 0), "");
        EXPECT_EQ(Cell(1, 0), Lang.DigitalText(3));
        EXPECT_EQ(Cell(2, 0), Lang.DigitalText(4));
        ASSERT_EQ(Rows(), static_cast<int64_t>(c.keys.size()));
        for (size_t k = 0; k < c.keys.size(); ++k) {
            const int row = static_cast<int>(k) + 1, slot = c.filled[k];
            EXPECT_EQ(Cell(0, row), Lang.GraphText(c.keys[k])) << row;
            EXPECT_EQ(Cell(1, row), "0.5") << row;
            // For example, slot 2 gives "23.5" under the "###0.0#" format.
            EXPECT_EQ(Cell(2, row), FormatNumber(slot * 10 + 3.5, "###0.0#")) << row;
        }
    }
}

TEST_F(RangeTest, ExtremesBeyondTheOldStartValuesAndTextsWithoutANumber) {
    // Values above 9999 and below -999, and texts that are no number, within one range.
    const QStringList pv = {"12000", "", "15000.25", "abc", "13000"};
    const QStringList sp = {"-1500", "-1200", " ", "-2000", "-1800"};
    LoadRecords("QUL4200", "CH1", 0, "/d/a.csv", 5, {1, 2, 3}, [&](int s, int r) {
        return s == 1 ? pv[r - 1] : s == 2 ? sp[r - 1] : QString("7.5");
    });
    Calculate(1, 5);
    EXPECT_EQ(Cell(1, 1), "12000.0");
    EXPECT_EQ(Cell(2, 1), "15000.25");
    EXPECT_EQ(Cell(1, 2), "-2000.0");
    EXPECT_EQ(Cell(2, 2), "-1200.0");
    EXPECT_EQ(Cell(1, 3), "7.5");
    EXPECT_EQ(Cell(2, 3), "7.5");
}

TEST_F(RangeTest, BoundsEqualOrOutOfOrderAreRefused) {
    LoadRecords("QUL4300", "", 0, "/d/t.csv", 50, {1, 2, 3, 4, 5, 6},
                [](int s, int r) { return QString::number(s * r); });
    // A valid calculation first makes the grid visible, so the refusals below are shown by its
    // hiding.
    Calculate(10, 20);
    ASSERT_FALSE(W().fpSpread1->isHidden());
    // Equal bounds, then reversed bounds: each gives one GraphText(25) message titled "Error" and
    // hides the grid.
    for (const auto& [first, last] : {std::pair{20, 20}, {30, 12}}) {
        RecordedMsgBoxes().clear();
        Calculate(first, last);
        EXPECT_TRUE(W().fpSpread1->isHidden());
        ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
        EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.GraphText(25));
        EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");
    }
    // Two records: the smaller and the larger of the two.
    Calculate(20, 21);
    // Row 4 is slot 4, where the value is 4 * r: 80 at record 20 and 84 at record 21.
    EXPECT_EQ(Cell(1, 4), "80.0");
    EXPECT_EQ(Cell(2, 4), "84.0");
}

TEST_F(RangeTest, TheChannelMergeWindowCalculatesNothing) {
    // Window number 3 is registered in frmObject(3) so that its handlers can find it; it holds no
    // records.
    frmDataGraph_1 merge(3, nullptr);
    frmObject(3) = &merge;
    merge.Load();
    // The range tool turns on, yet neither the calculation nor a cursor move shows a grid, a
    // message or a read-out.
    merge.Image1_Click(11);
    ASSERT_TRUE(merge.CWGraph1->Cursors(2).Visible());
    merge.Command2_Click();
    merge.CWGraph1->Cursors(1).SetVisible(true);
    merge.CWGraph1_CursorMoved(1, 0, 0, false);
    EXPECT_TRUE(merge.fpSpread1->isHidden());
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    EXPECT_EQ(merge.Label(1)->Caption(), "");
    // The slot is cleared before the window on the stack goes out of scope.
    frmObject(3) = nullptr;
}
