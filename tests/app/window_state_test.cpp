// Window state across loads and frame changes: a graph window loaded again starts afresh, a
// restored frame gets its design size, and closing or exiting leaves no window behind.
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>

#include "cwgraph.h"
#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "frmDataGraph_1.h"
#include "test_files.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

class WindowStateTest : public ViewerTest {
  protected:
    // A QUL4300 file of n records, ten seconds apart from the start.
    QString Csv(const QString& name, int n = 50, QTime start = QTime(10, 0)) {
        return test::WriteFile(
            Dir() + name,
            test::DataCsv("QUL4300", "", 6, n, QDateTime(QDate(2024, 3, 5), start), 10));
    }
    void Activate(int k) {
        Main().MW_Dis_Click(k);
        QApplication::processEvents();
    }
    frmDataGraph_1& G(int k) { return *Main().Graph(k); }
    static QImage Picture(const VbLabel* image) { return image->pixmap().toImage(); }
    static VbColor TextColor(const VbLabel* label) {
        return FromQColor(label->palette().color(QPalette::WindowText));
    }
    // The graph's width as the proportional layout gives it for the window's frame.
    int LaidOutGraphWidth(int k) {
        const double rx = G(k).SubWindow()->width() * kTwipsPerPixel / 13995.0;
        return static_cast<int>(std::lround(745 * rx));
    }
};

TEST_F(WindowStateTest, AGraphWindowLoadedAgainStartsWithEveryPlotShown) {
    Open(Csv("a.csv"));
    G(1).Image1_Click(2);
    ASSERT_FALSE(G(1).CWGraph1->Plots(2).Visible());
    ASSERT_TRUE(G(1).SubWindow()->isMaximized());
    G(1).SubWindow()->close();
    QApplication::processEvents();

    const QString b = Csv("b.csv");
    Open(b);
    ASSERT_EQ(FilePath(1), b);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(LegendChecked(1)(i)) << i;
        EXPECT_TRUE(G(1).CWGraph1->Plots(i).Visible()) << i;
    }
    // Item 2 shows the tick of the items that were never switched off, in its plot colour.
    EXPECT_EQ(Picture(G(1).Image1(2)), Picture(G(1).Image1(1)));
    EXPECT_EQ(TextColor(G(1).Label(2)), PlotColor(2));
    // The frame stayed maximised while closed: the controls are laid out for it all the same.
    EXPECT_NEAR(G(1).CWGraph1->width(), LaidOutGraphWidth(1), 2);

    G(1).Image1_Click(2);  // the first click switches the plot off
    EXPECT_FALSE(G(1).CWGraph1->Plots(2).Visible());
    EXPECT_FALSE(LegendChecked(1)(2));
}

TEST_F(WindowStateTest, RestoreGivesTheDesignSizeOrTheSizeTheUserGave) {
    Main().resize(1600, 1000);
    Open(Csv("a.csv"));
    QMdiSubWindow* sub = G(1).SubWindow();
    ASSERT_TRUE(sub->isMaximized());
    sub->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(sub->size(), QSize(933, 667));
    EXPECT_NEAR(G(1).CWGraph1->width(), LaidOutGraphWidth(1), 2);

    sub->resize(700, 500);
    // Restore, maximise and minimise in any order end at the size the user gave.
    sub->showMaximized();
    sub->showMinimized();
    sub->showNormal();
    sub->showMinimized();
    sub->showMaximized();
    sub->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->size(), QSize(700, 500));
    EXPECT_NEAR(G(1).CWGraph1->width(), LaidOutGraphWidth(1), 2);

    Main().Toolbar_ButtonClick(8);  // the table window
    QApplication::processEvents();
    QMdiSubWindow* table = Main().Table(1)->SubWindow();
    ASSERT_TRUE(table->isVisible());
    table->showMaximized();
    table->showNormal();
    EXPECT_EQ(table->size(), QSize(967, 677));
}

// A restored window never reaches past the area: a design size larger than the area is cut
// to it, and a smaller main window takes a restored window in with it.
TEST_F(WindowStateTest, ARestoredWindowStaysInsideTheArea) {
    Open(Csv("a.csv"));
    Main().Toolbar_ButtonClick(8);
    QApplication::processEvents();
    for (const QSize size : {QSize(1280, 760), QSize(1000, 600), QSize(1600, 1000)}) {
        Main().resize(size);
        QApplication::processEvents();
        for (QMdiSubWindow* sub : {G(1).SubWindow(), Main().Table(1)->SubWindow()}) {
            sub->showMaximized();
            sub->showNormal();
            QApplication::processEvents();
            const QRect room = Main().MdiArea()->viewport()->rect();
            EXPECT_TRUE(room.contains(sub->geometry()))
                << size.width() << " " << sub->widget()->objectName().toStdString();
        }
    }
    // Made smaller while a window is restored.
    Main().resize(900, 560);
    QApplication::processEvents();
    EXPECT_TRUE(
        Main().MdiArea()->viewport()->rect().contains(Main().Table(1)->SubWindow()->geometry()));
}

TEST_F(WindowStateTest, ExitWithTwoFilesOpenUnloadsBothSets) {
    Open(Csv("a.csv"));
    Open(Csv("b.csv"));
    ASSERT_TRUE(WinUsed(1) && WinUsed(2));
    Main().Toolbar_ButtonClick(8);
    QApplication::processEvents();
    ASSERT_TRUE(frmDigital(2)->IsLoaded());
    Main().Click("M_Exit");
    for (int k = 1; k <= 2; ++k) {
        EXPECT_FALSE(WinUsed(k)) << k;
        EXPECT_TRUE(FilePath(k).isEmpty()) << k;
        EXPECT_FALSE(frmObject(k)->IsLoaded()) << k;
        EXPECT_FALSE(frmDigital(k)->IsLoaded()) << k;
    }
    EXPECT_FALSE(Main().Menu("M_View").Enabled());
    EXPECT_FALSE(Main().ToolButton(2).Enabled());
}

TEST_F(WindowStateTest, AWindowClosedDuringItsLoadStaysClosedAndEmpty) {
    // The user closes the window while its load lets window events run: the busy text is
    // written then.
    bool once = true;
    QObject::connect(G(1).Label6, &VbLabel::Change, [&] {
        if (!once) return;
        once = false;
        G(1).SubWindow()->close();
    });
    Open(Csv("a.csv"));
    ASSERT_FALSE(once);
    EXPECT_FALSE(G(1).SubWindow()->isVisible());
    EXPECT_FALSE(WinUsed(1));
    EXPECT_TRUE(FilePath(1).isEmpty());
    EXPECT_FALSE(frmDigital(1)->IsLoaded());
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(G(1).CWGraph1->Plots(p).PointCount(), 0) << p;
    // No window is in use: the file commands are off as after any last close.
    for (const char* m : {"MF_FileInfo", "MF_Excel", "MF_Preview", "MF_SnippingTool", "MF_Print",
                          "M_View", "M_TimeAxis"})
        EXPECT_FALSE(Main().Menu(m).Enabled()) << m;
    for (int b = 2; b <= 13; ++b) EXPECT_FALSE(Main().ToolButton(b).Enabled()) << b;
}

TEST_F(WindowStateTest, TheTableShowsWholeTimesAndFillsItsGridAtEverySize) {
    // Evening records: the afternoon designator and two-digit hours make the longest times.
    Open(Csv("a.csv", 30, QTime(22, 58, 0)));
    Main().Toolbar_ButtonClick(8);
    QApplication::processEvents();
    frmDataDigital_1& table = *Main().Table(1);
    const fpSpread& grid = *table.fpSpread1;
    const QTableView& view = *grid.View();
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        for (const bool maximised : {true, false}) {
            Main().resize(size);
            if (maximised)
                table.SubWindow()->showMaximized();
            else
                table.SubWindow()->showNormal();
            QApplication::processEvents();
            const QString where = QString("%1x%2%3")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(maximised ? " maximised" : "");
            const QFontMetrics fm(view.font());
            int widest = 0;
            for (int64_t r = 1; r <= grid.MaxRows(); ++r)
                widest = std::max(widest, fm.horizontalAdvance(grid.GetText(1, r)));
            EXPECT_GE(view.columnWidth(0), widest + 6) << where.toStdString();
            int columns = 0;
            for (int c = 0; c < grid.MaxCols(); ++c) columns += view.columnWidth(c);
            EXPECT_GE(columns, view.viewport()->width()) << where.toStdString();
            EXPECT_GE(view.rowHeight(0), fm.height()) << where.toStdString();
        }
    }
}

TEST_F(WindowStateTest, AWindowClosedDuringATimeAxisSwitchStaysClosedAndEmpty) {
    Open(Csv("a.csv"));
    Open(Csv("b.csv"));  // window 2 keeps the window menu reachable
    Activate(1);
    bool once = true;
    QObject::connect(G(1).Label6, &VbLabel::Change, [&] {
        if (!once) return;
        once = false;
        G(1).SubWindow()->close();
    });
    Main().Click("MT_RelaTime");
    ASSERT_FALSE(once);
    EXPECT_FALSE(G(1).SubWindow()->isVisible());
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(G(1).CWGraph1->Plots(p).PointCount(), 0) << p;
    // Shown again through the window menu, it holds nothing of the file.
    Activate(1);
    EXPECT_TRUE(G(1).SubWindow()->isVisible());
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(G(1).CWGraph1->Plots(p).PointCount(), 0) << p;
    EXPECT_EQ(G(1).Label3(0)->Caption(), "1");
}

TEST_F(WindowStateTest, AFileRemovedOrReplacedWhileItsWindowIsOpen) {
    const QString a = Csv("a.csv", 40);
    Open(a);
    QFile::remove(a);
    // Read again for the switch, the file is gone: the set switches on the records it holds.
    Main().Click("MT_RelaTime");
    EXPECT_EQ(G(1).Label3(0)->Caption(), "0");
    EXPECT_EQ(RecCount(1), 40);
    EXPECT_EQ(FilePath(1), a);
    Main().Toolbar_ButtonClick(8);
    QApplication::processEvents();
    EXPECT_TRUE(frmDigital(1)->IsLoaded());
    Main().Click("MT_AbsTime");
    EXPECT_EQ(G(1).Label3(0)->Caption(), "1");
    EXPECT_EQ(RecCount(1), 40);

    // Replaced by bytes that are no data file, then by a shorter file of the same model.
    test::WriteFile(a, QByteArray(300, '\x01'));
    Main().Click("MT_RelaTime");
    EXPECT_EQ(G(1).Label3(0)->Caption(), "1");
    Csv("a.csv", 12);
    Main().Click("MT_RelaTime");
    EXPECT_EQ(G(1).Label3(0)->Caption(), "0");
    EXPECT_EQ(RecCount(1), 12);
    EXPECT_EQ(TotalSpan(1), 110);
}

TEST_F(WindowStateTest, TheMainWindowStartsWithinItsScreen) {
    const QSize room = Main().screen()->availableGeometry().size();
    EXPECT_LE(Main().height(), room.height());
    EXPECT_LE(Main().width(), room.width());
    EXPECT_EQ(Main().width(), std::min(1280, room.width()));
}

// From a small restored frame up to maximised, on both screen sizes: the information lines lie
// inside the graph window with their whole text, and the ten columns of a table all show.
TEST_F(WindowStateTest, InformationLinesAndTableColumnsShowWholeAtEverySize) {
    Open(test::WriteFile(
        Dir() + "zone.csv",
        test::DataCsv("QUL4400", "", 9, 40, QDateTime(QDate(2024, 3, 5), QTime(22, 58)), 10)));
    Main().Toolbar_ButtonClick(8);
    QApplication::processEvents();
    frmDataDigital_1& table = *Main().Table(1);
    ASSERT_EQ(table.fpSpread1->MaxCols(), 10);
    const QSize frames[] = {{700, 450}, {700, 900}, {1000, 450}, {933, 667}, {}};
    for (const QSize screen : {QSize(1280, 760), QSize(1600, 960)}) {
        Main().resize(screen);
        for (const QSize frame : frames) {
            for (QMdiSubWindow* sub : {G(1).SubWindow(), table.SubWindow()}) {
                if (frame.isEmpty()) {
                    sub->showMaximized();
                } else {
                    sub->showNormal();
                    sub->resize(frame);
                }
            }
            QApplication::processEvents();
            const std::string where = QString("%1x%2 in %3 wide")
                                          .arg(frame.width())
                                          .arg(frame.height())
                                          .arg(screen.width())
                                          .toStdString();
            for (int i = 0; i <= 2; ++i) {
                const VbLabel& line = *G(1).Label4(i);
                EXPECT_TRUE(G(1).rect().contains(line.geometry())) << where << " line " << i;
                const QFontMetrics fm(line.ShownFont());
                EXPECT_LE(fm.horizontalAdvance(line.text()), line.contentsRect().width())
                    << where << " line " << i;
                EXPECT_LE(fm.height(), line.contentsRect().height()) << where << " line " << i;
            }
            const QTableView& view = *table.fpSpread1->View();
            int columns = 0;
            for (int c = 0; c < 10; ++c) columns += view.columnWidth(c);
            EXPECT_LE(columns, view.viewport()->width()) << where;
            const QFontMetrics cells(view.font());
            EXPECT_GE(view.columnWidth(0), cells.horizontalAdvance(table.fpSpread1->GetText(1, 40)))
                << where;
        }
    }
}

// A closed window gives the focus back to the window the user came from, as the windows lie
// one on the other: the set that was current stays current.
TEST_F(WindowStateTest, ClosingATableBringsBackTheWindowBeneathIt) {
    Open(Csv("a.csv"));
    Open(Csv("b.csv"));
    for (const int k : {2, 1, 2}) {
        Activate(k);
        Main().Toolbar_ButtonClick(8);
        QApplication::processEvents();
        ASSERT_EQ(Main().MdiArea()->activeSubWindow(), Main().Table(k)->SubWindow()) << k;
        Main().Table(k)->SubWindow()->close();
        QApplication::processEvents();
        EXPECT_EQ(Main().MdiArea()->activeSubWindow(), G(k).SubWindow()) << k;
        EXPECT_EQ(frmNo, k);
        EXPECT_TRUE(Main().Menu(QString("MW_Dis(%1)").arg(k)).Checked()) << k;
    }
}

// As in any MDI frame, the window that comes forward when a maximised one closes is maximised in
// its place, a table window as well as a graph window, and the main title names it.
TEST_F(WindowStateTest, TheWindowComingForwardAfterAMaximisedOneClosesIsMaximised) {
    Open(Csv("a.csv"));
    Open(Csv("b.csv"));
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        Main().resize(size);
        Activate(1);
        ASSERT_TRUE(G(1).SubWindow()->isMaximized());
        Main().Toolbar_ButtonClick(8);  // table 1
        QApplication::processEvents();
        QMdiSubWindow* table = Main().Table(1)->SubWindow();
        ASSERT_EQ(Main().MdiArea()->activeSubWindow(), table);
        Activate(2);
        ASSERT_TRUE(G(2).SubWindow()->isMaximized());
        G(2).SubWindow()->close();
        QApplication::processEvents();
        const std::string where = QString("%1 wide").arg(size.width()).toStdString();
        EXPECT_EQ(Main().MdiArea()->activeSubWindow(), table) << where;
        EXPECT_TRUE(table->isMaximized()) << where;
        EXPECT_NE(Main().windowTitle(), "Tarvello") << where;
        EXPECT_EQ(frmNo, 1) << where;

        // Closed in turn, the maximised table hands its place to the graph window beneath it.
        table->close();
        QApplication::processEvents();
        EXPECT_EQ(Main().MdiArea()->activeSubWindow(), G(1).SubWindow()) << where;
        EXPECT_TRUE(G(1).SubWindow()->isMaximized()) << where;
        Open(Csv("b.csv"));
        ASSERT_EQ(FilePath(2), Dir() + "b.csv");
    }
}
