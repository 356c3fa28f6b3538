/*
 * Tests the fpSpread grid through a fixture that fills 4 rows and 2 columns with SetArray: times
 * in column 1 and text in column 2. Each test reads the cells back both through GetText(column,
 * row), which counts from 1, and through the QTableView model, which counts from 0, so the two
 * index schemes are checked against each other. The QApplication member comes first so that it is
 * built before the columns and the grid. The last two tests build extra grids and compare row
 * heights after font changes and repeated resizes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTableView>

#include "fpspread.h"
#include "test_app.h"

namespace tv {
namespace {

class Grid : public ::testing::Test {
  protected:
    Grid() {
        // Set takes row numbers from 1 to 4 after Redim sizes the column to 4.
        time.Redim(4);
        // 00:07:09 and 13:07:09 are the two sides of noon, so the tests see both the AM and the PM
        // marker on a 12-hour clock.
        time.Set(1, MakeDateTime(2024, 3, 5, 0, 7, 9));
        time.Set(2, MakeDateTime(2024, 3, 5, 13, 7, 9));
        time.Set(3, MakeDateTime(2024, 3, 5, 13, 8, 0));
        time.Set(4, MakeDateTime(2024, 3, 5, 13, 8, 30));
        value.Redim(4);
        // The leading blank in " 25.3" and the empty third value are both read back unchanged by
        // later tests.
        for (const char* v : {" 25.3", "25.4", "", "-1"}) value.Append(v);
        s.SetMaxRows(4);
        s.SetMaxCols(2);
        s.SetArray(1, 1, time);
        s.SetArray(2, 1, value);
    }
    // The markers come from the system locale, so the expected strings match whatever locale the
    // test runs under.
    QString Am() const { return QLocale::system().amText(); }
    QString Pm() const { return QLocale::system().pmText(); }
    QApplication& app_ = test::App();  // before any widget
    TimeColumn time;
    TextColumn value;
    fpSpread s;
};

TEST_F(Grid, ShowsColumnsInPlace) {
    // Midnight hour 0 shows as 12 with the AM marker, and the hour has no leading zero.
    EXPECT_EQ(s.GetText(1, 1), "2024-03-05 " + Am() + " 12:07:09");
    EXPECT_EQ(s.GetText(1, 2), "2024-03-05 " + Pm() + " 1:07:09");
    EXPECT_EQ(s.GetText(2, 1), " 25.3");
    EXPECT_EQ(s.GetText(2, 3), "");
    EXPECT_EQ(s.View()->model()->rowCount(), 4);
    // Model index (3, 1) counts from 0, so it is grid row 4, column 2, the "-1" value.
    EXPECT_EQ(s.View()->model()->data(s.View()->model()->index(3, 1)).toString(), "-1");
    // A cell set by text wins over the array, until the array is given again.
    s.SetText(2, 2, "x");
    EXPECT_EQ(s.GetText(2, 2), "x");
    s.SetArray(2, 1, value);
    EXPECT_EQ(s.GetText(2, 2), "25.4");
}

TEST_F(Grid, ClipFillsHeadsFromTheCorner) {
    // Tab-separated fields fill the heads of row 0 from the corner: the empty field goes to the
    // corner, then columns 1, 2 and 3, although column 3 does not exist yet.
    s.SetClip("\tTIME\tPV\tbeyond");
    EXPECT_EQ(s.GetText(0, 0), "");
    EXPECT_EQ(s.GetText(1, 0), "TIME");
    EXPECT_EQ(s.GetText(2, 0), "PV");
    // A column with no head of its own shows its letter, so column 4 shows D.
    EXPECT_EQ(s.GetText(4, 0), "D");
    // Heads are often written before the grid is sized; they show once it is.
    s.SetMaxCols(3);
    // Model section 2 counts from 0, so it is grid column 3, which now exists and shows the stored
    // head.
    EXPECT_EQ(s.View()->model()->headerData(2, Qt::Horizontal).toString(), "beyond");
    // Carriage returns fill column 0 downwards in the same way: the corner, then row 1 and row 2.
    s.SetClip("\rMin\rMax");
    EXPECT_EQ(s.GetText(0, 1), "Min");
    EXPECT_EQ(s.GetText(0, 2), "Max");
    // A row with no head of its own shows its number.
    EXPECT_EQ(s.GetText(0, 3), "3");
    // The second clip did not touch the column heads, and model sections sit one below the grid's
    // column numbers.
    EXPECT_EQ(s.View()->model()->headerData(0, Qt::Horizontal).toString(), "TIME");
    EXPECT_EQ(s.View()->model()->headerData(1, Qt::Vertical).toString(), "Max");
}

TEST_F(Grid, SearchColByBeginningOfText) {
    // Rows 3 (13:08:00) and 4 (13:08:30) both begin with this text, so the match is by beginning,
    // not by whole cell.
    const QString minute = "2024-03-05 " + Pm() + " 1:08";
    // Searching from row 1 returns the first match, row 3, and starting at row 4 returns row 4.
    EXPECT_EQ(s.SearchCol(1, 1, s.MaxRows(), minute, 2), 3);
    EXPECT_EQ(s.SearchCol(1, 4, s.MaxRows(), minute, 2), 4);
    // With the search stopped at row 2 there is no match, and the result is below 1.
    EXPECT_LT(s.SearchCol(1, 1, 2, minute, 2), 1);
    EXPECT_LT(s.SearchCol(1, 1, 4, "2024-03-06", 2), 1);
    EXPECT_EQ(s.SearchCol(2, 1, 4, "25", 2), 2);  // " 25.3" begins with a blank
    // SetRow followed by SetAction(1) moves the view's current cell to grid row 3, which is model
    // row 2.
    s.SetRow(3);
    s.SetAction(1);
    EXPECT_EQ(s.View()->currentIndex().row(), 2);
}

TEST_F(Grid, ReadOnlyAndKeyFilter) {
    QAbstractItemModel* m = s.View()->model();
    // Cells are editable until SetReadOnly is called.
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    s.SetReadOnly(true);
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    // In read-only mode the model refuses writes, and the cell keeps its text.
    EXPECT_FALSE(m->setData(m->index(0, 1), "9"));
    EXPECT_EQ(s.GetText(2, 1), " 25.3");
    std::vector<int> keys;
    // The handler gets the key by reference, records it, then overwrites it with 0.
    QObject::connect(&s, &fpSpread::KeyFilter, [&](int16_t& k) {
        keys.push_back(k);
        k = 0;
    });
    QKeyEvent e(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QCoreApplication::sendEvent(s.View(), &e);
    // The KeyFilter signal carried the character code of the pressed key.
    EXPECT_EQ(keys, std::vector<int>{'5'});
}

TEST_F(Grid, BlockSelectedOnRelease) {
    std::vector<int64_t> block;
    // The arguments arrive as first column, first row, last column, last row.
    QObject::connect(&s, &fpSpread::RowsSelected, [&](int c, int64_t r, int c2, int64_t r2) {
        block = {c, r, c2, r2};
    });
    QAbstractItemModel* m = s.View()->model();
    s.View()->selectionModel()->select(QItemSelection(m->index(1, 0), m->index(3, 1)),
                                       QItemSelectionModel::ClearAndSelect);
    // Selecting in code emits nothing; the signal waits for the mouse release.
    EXPECT_TRUE(block.empty());
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s.View()->viewport(), &up);
    // Model rows 1 to 3 and columns 0 to 1 become grid rows 2 to 4 and columns 1 to 2.
    EXPECT_EQ(block, (std::vector<int64_t>{1, 2, 2, 4}));
}

TEST_F(Grid, RowsFollowAFontChangedAfterTheyAreFilled) {
    // Rows filled first, then the font grows, as a window scaling its controls does it; the
    // grid must lay out and scroll as one given the font before its rows.
    auto fill = [this](fpSpread& g) {
        g.SetMaxRows(400);
        g.SetMaxCols(2);
        g.SetArray(1, 1, time);
        g.SetArray(2, 1, value);
    };
    QFont big = s.font();
    // Doubling the point size gives a font clearly bigger than the fixture grid's font.
    big.setPointSize(big.pointSize() * 2);
    // early gets the big font before its rows are filled, and late gets it after.
    fpSpread late, early;
    early.SetColumnsFollowFont(true);
    early.setFont(big);
    fill(early);
    late.SetColumnsFollowFont(true);
    fill(late);
    late.setFont(big);
    for (fpSpread* g : {&late, &early}) {
        g->resize(600, 400);
        g->show();
    }
    QCoreApplication::processEvents();
    const QTableView& v = *late.View();
    // The late font took effect, because its rows are taller than those of the fixture grid.
    EXPECT_GT(v.rowHeight(0), s.View()->rowHeight(0));
    // Rows 0, 1 and 399 are checked so that rows far below the visible ones also took the new
    // height.
    for (const int r : {0, 1, 399}) EXPECT_EQ(v.rowHeight(r), early.View()->rowHeight(r)) << r;
    EXPECT_EQ(v.verticalHeader()->length(), early.View()->verticalHeader()->length());
    // Every row has the same height and the view is not scrolled, so row 5 starts at 5 row
    // heights.
    EXPECT_EQ(v.rowViewportPosition(5), 5 * v.rowHeight(0));
    // Scrolled to its end, the grid shows its last row whole.
    late.View()->scrollToBottom();
    QCoreApplication::processEvents();
    const QRect last = v.visualRect(v.model()->index(399, 0));
    // The printed top and bottom show by how much the last row is cut off when it is.
    EXPECT_TRUE(v.viewport()->rect().contains(last)) << last.top() << " " << last.bottom();
}

TEST_F(Grid, ASettlingLayoutPaintsAtTheRowHeightOfItsLastSize) {
    // A window laying itself out resizes the grid several times before the first paint; the
    // rows take the height the last size asks for, and the first paint already has it.
    fpSpread settling, once;
    for (fpSpread* g : {&settling, &once}) {
        g->SetColumnsFollowFont(true);
        g->SetMaxRows(400);
        g->SetMaxCols(2);
        g->SetArray(1, 1, time);
        g->SetArray(2, 1, value);
        g->show();
    }
    // once reaches its final size in a single step, and its row height becomes the reference.
    once.resize(230, 300);
    QCoreApplication::processEvents();
    const int expected = once.View()->rowHeight(0);
    // No events are processed between these resizes, and the last width matches once.
    for (const int width : {900, 200, 700, 150, 230}) settling.resize(width, 300);
    (void)settling.grab();
    const QTableView& v = *settling.View();
    EXPECT_EQ(v.font(), once.View()->font());
    EXPECT_EQ(v.rowHeight(0), expected);
    EXPECT_EQ(v.rowViewportPosition(5), 5 * expected);
    // With columns following the font, a 230-pixel-wide grid picks a smaller font than the default
    // grid.
    EXPECT_LT(expected, s.View()->rowHeight(0));  // the narrow grid took a smaller font
    // Events still queued from the earlier resizes must not change the height afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(v.rowHeight(0), expected);
    // RowHeight reports the same height as the view.
    EXPECT_EQ(settling.RowHeight(), expected);
}

}  // namespace
}  // namespace tv
