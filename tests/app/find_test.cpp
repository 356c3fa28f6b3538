// The time search: fields taken from the span shown, the field checks, the search in a graph
// window (time axis) and in a table window (active row).
#include <QLineEdit>
#include <QTableView>

#include "cwgraph.h"
#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "frmDataFind.h"
#include "frmDataGraph_1.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

namespace {

// One record a minute from 11:50 to 12:49, so that the table's 12-hour clock passes noon.
QByteArray MinuteRecords() {
    // Two header lines, then 60 records.
    QByteArray out = "; QUL4100\r\n; CH1\r\n";
    for (int r = 0; r < 60; ++r) {
        // Minute 50 + r runs past 59: r = 10 gives minute 60, hour 12, minute 00; r = 59 gives
        // 12:49.
        const int minute = 50 + r;
        out += QString("2024-08-05 %1:%2:00,%3,30.0,50.0\r\n")
                   .arg(11 + minute / 60, 2, 10, QChar('0'))
                   .arg(minute % 60, 2, 10, QChar('0'))
                   .arg(20 + r % 5)
                   .toLatin1();
    }
    return out;
}

DateTime At(int hour, int minute) {
    return MakeDateTime(2024, 8, 5, hour, minute, 0);
}

}  // namespace

class FindTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        QFile f(Dir() + "minutes.csv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(MinuteRecords());
        f.close();
        // The open dialog is scripted to answer with the file just written.
        CommonDialog::Script({{f.fileName()}});
        Main().Click("MF_Open");
        ASSERT_EQ(RecCount(1), 60);
        ASSERT_EQ(frmNo, 1);
    }
    // Axis 1 of graph 1 is the time axis that the search sets.
    CWAxis& X() { return Main().Graph(1)->CWGraph1->Axes(1); }
    std::unique_ptr<frmDataFind> Loaded() {
        auto d = std::make_unique<frmDataFind>(&Main());
        d->Form_Load();
        return d;
    }
    // Fields from index base on: year, month, day, hour, minute.
    static void Fill(frmDataFind& d, int base, const QStringList& parts) {
        for (int i = 0; i < parts.size(); ++i) d.Text1(base + i)->setText(parts[i]);
    }
    // Showing the table and letting events run makes the dialog open in table mode, as the table
    // test asserts.
    void ShowTable() {
        Main().Table(1)->Show();
        QApplication::processEvents();
    }
};

TEST_F(FindTest, GraphModeStartsFromTheSpanShownAndSetsTheTimeAxis) {
    X().SetMinMax(static_cast<double>(At(12, 0)), static_cast<double>(At(12, 30)));  // zoomed
    auto d = Loaded();
    EXPECT_EQ(d->FindMode(), frmDataFind::Mode::Graph);
    EXPECT_EQ(d->windowTitle(), Lang.FindText(1));
    EXPECT_EQ(d->DataTime(1)->text(), "2024-08-05 12:00:00");
    EXPECT_EQ(d->DataTime(2)->text(), "2024-08-05 12:30:00");
    // Fields 0..4 are the start and 5..9 the end, each year, month, day, hour, minute.
    const QStringList fields = {"2024", "08", "05", "12", "00", "2024", "08", "05", "12", "30"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(d->Text1(i)->text(), fields[i]) << i;
    EXPECT_TRUE(d->Frame1()->isEnabled());

    // Start 11:55 and end 12:05 replace the loaded 12:00..12:30.
    Fill(*d, 3, {"11", "55"});
    Fill(*d, 8, {"12", "05"});
    d->Command2_Click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(X().Minimum(), At(11, 55));
    EXPECT_EQ(X().Maximum(), At(12, 5));
    EXPECT_TRUE(RecordedMsgBoxes().empty());
}

TEST_F(FindTest, GraphModeRefusesTimesThatAreNoSpan) {
    // Each case changes fields of the loaded dialog (start 11:50, end 12:49).
    const std::vector<std::vector<std::pair<int, QString>>> cases = {
        {{1, "00"}},             // month 0
        {{1, "02"}, {2, "30"}},  // 30 February
        {{3, "24"}},             // hour 24
        {{4, ""}},               // empty minute
        {{5, ""}},               // empty end year
        {{3, "12"}, {4, "49"}},  // start equals end
        {{8, "11"}, {9, "49"}},  // end before start
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        RecordedMsgBoxes().clear();
        // A new dialog for each case, so every case starts from the full span 11:50..12:49.
        auto d = Loaded();
        for (const auto& [index, text] : cases[c]) d->Text1(index)->setText(text);
        d->Command2_Click();
        EXPECT_NE(d->result(), QDialog::Accepted) << c;
        ASSERT_EQ(RecordedMsgBoxes().size(), 1u) << c;
        EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.FindText(14));
        EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");
        // A refused search leaves the axis on the whole file.
        EXPECT_EQ(X().Minimum(), TimeFirst(1)) << c;
        EXPECT_EQ(X().Maximum(), TimeLast(1)) << c;
    }
}

TEST_F(FindTest, FieldChecksOnLeaving) {
    struct Case {
        int index;
        QString typed, after;
        bool refused;
    };
    // Month 0 and hour 24 pass here but are refused by the search. Day 31, and an empty day, pass
    // without a message. A refused field is emptied, and a one-digit month is padded: "7" becomes
    // "07".
    const Case cases[] = {
        {0, "24", "", true},    {0, "", "", true},          {0, "2023", "", true},
        {5, "2025", "", true},  {0, "2024", "2024", false}, {1, "7", "07", false},
        {6, "13", "", true},    {1, "0", "00", false},      {2, "31", "31", false},
        {7, "32", "", true},    {3, "24", "24", false},     {8, "25", "", true},
        {4, "59", "59", false}, {9, "60", "", true},        {2, "", "", false},
    };
    // One dialog for all cases, so each case sees the values earlier cases left.
    auto d = Loaded();
    for (const Case& c : cases) {
        RecordedMsgBoxes().clear();
        d->Text1(c.index)->setText(c.typed);
        EXPECT_EQ(d->Text1_LostFocus(c.index), !c.refused)
            << c.index << " " << c.typed.toStdString();
        EXPECT_EQ(d->Text1(c.index)->text(), c.after) << c.index << " " << c.typed.toStdString();
        ASSERT_EQ(RecordedMsgBoxes().size(), c.refused ? 1u : 0u) << c.typed.toStdString();
        if (c.refused) {
            EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.FindText(14));
        }
    }
}

TEST_F(FindTest, TableModeMakesTheRowOfTheStartMinuteActive) {
    ShowTable();
    fpSpread& grid = *Main().Table(1)->fpSpread1;
    struct Case {
        int hour, minute;
        int64_t row;  // 0 = not found
    };
    const Case cases[] = {
        {12, 15, 26}, {11, 55, 6}, {12, 49, 60}, {11, 50, 1},  // the first row is found too
        {13, 30, 0},  {11, 49, 0},
    };
    for (const Case& c : cases) {
        RecordedMsgBoxes().clear();
        auto d = Loaded();
        ASSERT_EQ(d->FindMode(), frmDataFind::Mode::Table);
        // Table mode shows the span without seconds.
        EXPECT_EQ(d->DataTime(1)->text(), "2024-08-05 11:50");
        EXPECT_EQ(d->DataTime(2)->text(), "2024-08-05 12:49");
        EXPECT_EQ(d->Text1(8)->text(), "12");
        EXPECT_FALSE(d->Frame1()->isEnabled());  // only the start is searched
        Fill(*d, 3, {QString::number(c.hour), QString("%1").arg(c.minute, 2, 10, QChar('0'))});
        // A text that is no minute in the end field raises no message, since table mode reads only
        // the start.
        d->Text1(9)->setText("xx");  // the end is not used
        d->Command2_Click();
        if (c.row == 0) {
            EXPECT_NE(d->result(), QDialog::Accepted) << c.hour << ":" << c.minute;
            ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
            EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.FindText(14));
            continue;
        }
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.hour << ":" << c.minute;
        EXPECT_EQ(grid.Row(), c.row);
        // The grid's Row is 1-based, the view's index 0-based.
        EXPECT_EQ(grid.View()->currentIndex().row(), c.row - 1);
        EXPECT_TRUE(RecordedMsgBoxes().empty());
    }
}

TEST_F(FindTest, TableModeSearchesAnInvalidTimeAsItStands) {
    ShowTable();
    auto d = Loaded();
    // Month 00 is not checked first in table mode; the search finds no row and gives the same
    // message.
    d->Text1(1)->setText("00");
    d->Command2_Click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.FindText(14));
}

TEST(FindTextTest, SearchAndTableTexts) {
    // The separator is a parameter; one-digit fields are read too.
    EXPECT_EQ(SearchTextTime("2024/08/05 13:07", '/'), MakeDateTime(2024, 8, 5, 13, 7, 0));
    EXPECT_EQ(SearchTextTime("2024-8-5 9:7", '-'), MakeDateTime(2024, 8, 5, 9, 7, 0));
    // Each of these fails: dates or times out of range, a missing minute, a two-digit year, or a
    // separator other than the one passed.
    for (const char* bad :
         {"2024/02/30 10:00", "2024/13/01 10:00", "2024/01/01 24:00", "2024/01/01 10:60",
          "2024/01/01 10:", "24/01/01 10:00", "2024-01-01 10:00"})
        EXPECT_FALSE(SearchTextTime(bad, '/')) << bad;
    // Midnight past, noon and the last second of the year round-trip through the table's cell text
    // and its 12-hour clock.
    for (const DateTime t : {MakeDateTime(2024, 8, 5, 0, 5, 9), MakeDateTime(2024, 8, 5, 12, 0, 0),
                             MakeDateTime(2024, 12, 31, 23, 59, 59)})
        EXPECT_EQ(TableCellTime(fpSpread::DateTimeText(t)), t);
    // Text that is no time, such as a column title, throws.
    EXPECT_THROW(TableCellTime("Time"), RuntimeError);
}
