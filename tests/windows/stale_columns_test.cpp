// The tools that read set 1 after a load that filled fewer columns than the load before: a
// three-zone file filled all nine, then a two-channel CSV file with a blank tag fills three.
// The six others still hold the earlier file's values; no tool shows them, nor what it showed
// of the earlier file.
#include <QPushButton>
#include <memory>

#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "graph_window_fixture.h"

using namespace tv;
using tv::test::GraphWindowTest;

namespace {

class StaleColumnsTest;

struct StaleCase {
    const char* tool;
    int records;
    std::function<QString(int s, int r)> earlier, later;  // the nine columns, then the three
    using Use = std::function<void(StaleColumnsTest&)>;
    Use useOnEarlier;  // none: the tool opens afterwards
    Use useOnLater;    // with its checks of slots 1 to 3
    // What the tool shows of value slot s, and what it shows of a slot it leaves out.
    std::function<QStringList(StaleColumnsTest&, int s)> shown;
    QStringList nothing;
    int lastSlot;  // slots 4 to this one are looked at
    Use then;      // what the tool does next, and its checks
};

void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.tool;
}

class StaleColumnsTest : public GraphWindowTest, public ::testing::WithParamInterface<StaleCase> {
  public:
    using GraphWindowTest::G;
    using GraphWindowTest::W;

    // Graph window: the value cursor moved onto record r.
    void ReadAt(int r) {
        G().Cursors(1).SetVisible(true);
        G().Cursors(1).SetXPosition(TimeOf(r));
        W().CWGraph1_CursorMoved(1, TimeOf(r), 40, false);
    }
    // Graph window: the range tool on, its shadow cursors on records first and last, then the
    // calculation into the result grid.
    void Calculate(int first, int last) {
        if (!G().Cursors(2).Visible()) W().Image1_Click(11);
        G().Cursors(4).SetXPosition(TimeOf(first));
        G().Cursors(5).SetXPosition(TimeOf(last));
        W().Command2_Click();
    }
    using GraphWindowTest::LoadRecords;
    QString Cell(int col, int row) const { return window_->fpSpread1->GetText(col, row); }

    // Table window: loaded anew from the set, then rows first..last selected as a block; its
    // result grid has a minimum and a maximum column.
    void SelectBlock(int64_t first, int64_t last) {
        if (table_)
            table_->Unload();
        else
            table_ = std::make_unique<frmDataDigital_1>(1, nullptr);
        table_->Load();
        emit table_->fpSpread1->RowsSelected(1, first, 2, last);
    }
    fpSpread& Result() const { return *table_->fpSpread2; }

    QString captionBefore;
    std::unique_ptr<frmDataDigital_1> table_;
};

QString Number(int n) {
    return QString::number(n);
}

const StaleCase kCases[] = {
    {"ValueCursor",
     20,
     [](int s, int r) { return QString("v%1_%2").arg(s).arg(r); },
     [](int s, int r) { return QString("new%1_%2").arg(s).arg(r); },
     [](StaleColumnsTest& t) {
         t.ReadAt(3);
         t.captionBefore = t.G().Annotations(1).Caption();
     },
     [](StaleColumnsTest& t) {
         for (int i = 1; i <= 9; ++i) t.W().Label(i)->SetCaption("old");
         t.ReadAt(9);
         EXPECT_EQ(t.W().Label(1)->Caption(), "CH 1 " + Lang.GraphText(4) + " : new1_9");
         EXPECT_EQ(t.W().Label(3)->Caption(), "CH 1 " + Lang.GraphText(6) + " : new3_9");
         // The read-out stops at the first column the load did not fill: no time either.
         EXPECT_EQ(t.G().Annotations(1).Caption(), t.captionBefore);
     },
     [](StaleColumnsTest& t, int s) { return QStringList{t.W().Label(s)->Caption()}; },
     {"old"},
     9,
     nullptr},
    {"RangeResult",
     40,
     [](int s, int r) { return Number(s + r); },
     [](int s, int r) { return Number(100 * s + r); },
     [](StaleColumnsTest& t) {
         t.Calculate(2, 30);
         ASSERT_EQ(t.Cell(1, 5), "7.0");
     },
     [](StaleColumnsTest& t) {
         t.Calculate(3, 4);
         ASSERT_EQ(t.W().fpSpread1->MaxRows(), 6);
         EXPECT_EQ(t.Cell(1, 1), "103.0");
         EXPECT_EQ(t.Cell(2, 3), "304.0");
         for (int row = 4; row <= 6; ++row) EXPECT_EQ(t.Cell(0, row), Lang.GraphText(row));
     },
     [](StaleColumnsTest& t, int s) {
         return QStringList{t.Cell(1, s), t.Cell(2, s)};
     },
     {"", ""},
     6,
     [](StaleColumnsTest& t) {
         // A model without a layout: the heads and no rows.
         ModelName(1) = "QUL270";
         t.Calculate(3, 4);
         EXPECT_FALSE(t.W().fpSpread1->isHidden());
         EXPECT_EQ(t.W().fpSpread1->MaxRows(), 0);
     }},
    {"TableBlock",
     2,
     [](int s, int r) { return Number(81 + 2 * s + r); },
     [](int s, int r) { return Number(2 * s - 2 + r); },
     nullptr,
     [](StaleColumnsTest& t) {
         t.SelectBlock(1, 2);
         EXPECT_EQ(t.Result().MaxRows(), 6);
         EXPECT_EQ(t.Result().GetText(2, 3), "6.0");
     },
     [](StaleColumnsTest& t, int s) { return QStringList{t.Result().GetText(1, s)}; },
     {""},
     6,
     [](StaleColumnsTest& t) {
         // A three-channel CSV file of all channels: the table shows channel 1, the result all
         // nine.
         t.LoadRecords("QUL4500", "", 0, "/d/all.csv", 2, {1, 2, 3, 4, 5, 6, 7, 8, 9},
                       [](int s, int r) { return Number(r == 1 ? s : 10 * s); });
         t.SelectBlock(1, 2);
         ASSERT_EQ(t.Result().MaxRows(), 9);
         for (int i = 1; i <= 9; ++i) {
             EXPECT_EQ(t.Result().GetText(1, i), QString::number(i) + ".0") << i;
             EXPECT_EQ(t.Result().GetText(2, i), QString::number(10 * i) + ".0") << i;
         }
     }},
};

}  // namespace

TEST_P(StaleColumnsTest, ColumnsTheLoadDidNotFillAreNotShown) {
    const StaleCase& c = GetParam();
    LoadRecords("QUL4400", "", 0, "/d/z.csv", c.records, {1, 2, 3, 4, 5, 6, 7, 8, 9}, c.earlier);
    if (c.useOnEarlier) {
        ASSERT_NO_FATAL_FAILURE(c.useOnEarlier(*this));
    }
    LoadRecords("QUL4100", "", 0, "/d/two.csv", c.records, {1, 2, 3}, c.later);
    ASSERT_NO_FATAL_FAILURE(c.useOnLater(*this));
    for (int s = 4; s <= c.lastSlot; ++s) EXPECT_EQ(c.shown(*this, s), c.nothing) << s;
    if (c.then) c.then(*this);
}

INSTANTIATE_TEST_SUITE_P(Tools, StaleColumnsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.tool); });
