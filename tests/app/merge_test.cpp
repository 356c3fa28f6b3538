// The channel-merge window and its table: choosing channel files, the model check, the
// combine onto one time axis, "Clear", closing, and the grids of the merge table.
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "csvbound.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "fpspread.h"
#include "frmDataDigital_3.h"
#include "frmDataGraph_3.h"
#include "modSub.h"
#include "special_files.h"
#include "viewer_fixture.h"

using namespace tv;

namespace {

constexpr int kMinute = 60;

DateTime At(int minute) {
    return MakeDateTime(2024, 3, 5, 9, 0, 0) + minute * kMinute;
}

QString TimeText(DateTime t) {
    return FormatDateTime(t, "yyyy-MM-dd hh:mm:ss");
}

class MergeTest : public test::ViewerTest {
  protected:
    frmDataGraph_3& W() { return *dynamic_cast<frmDataGraph_3*>(frmObject(3)); }
    frmDataDigital_3& T() { return *dynamic_cast<frmDataDigital_3*>(frmDigital(3)); }

    // A channel file: model line, channel line, then a record every step seconds (a minute
    // unless told) from startMinute on, PV = base + r, SP = base, MV = r (r from 1); lines are
    // put in after the record of their number.
    QString Channel(const QString& name, const QString& model, int startMinute, int records,
                    int base, const std::map<int, QByteArray>& extra = {}, int step = kMinute) {
        QByteArray text = "; " + model.toLatin1() + "\r\n; CH1\r\n";
        for (int r = 1; r <= records; ++r) {
            text += TimeText(At(startMinute) + (r - 1) * step).toLatin1() + "," +
                    QByteArray::number(base + r) + "," + QByteArray::number(base) + "," +
                    QByteArray::number(r) + "\r\n";
            if (auto it = extra.find(r); it != extra.end()) text += it->second + "\r\n";
        }
        const QString path = Dir() + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    void Choose(int index, const QString& path) {
        CommonDialog::Script({{path}});
        W().Command1_Click(index);
    }
    void Combine(const QString& f1, const QString& f2, const QString& f3 = {}) {
        Choose(0, f1);
        Choose(1, f2);
        if (!f3.isEmpty()) Choose(2, f3);
        W().file_open_Click();
    }

    bool Shown(QWidget* w) const { return !w->isHidden(); }
    // The user leaves the viewer for another program and comes back: the area activates its
    // current child again.
    void LeaveAndComeBack() {
        QEvent windowOff(QEvent::WindowDeactivate), appOff(QEvent::ApplicationDeactivate);
        QEvent appOn(QEvent::ApplicationActivate), windowOn(QEvent::WindowActivate);
        QApplication::sendEvent(Main().MdiArea(), &windowOff);
        QApplication::sendEvent(qApp, &appOff);
        QApplication::sendEvent(qApp, &appOn);
        QApplication::sendEvent(Main().MdiArea(), &windowOn);
        QApplication::processEvents();
    }
    QStringList ShownChildren() {
        QStringList shown;
        for (QMdiSubWindow* s : Main().MdiArea()->subWindowList())
            if (s->isVisible()) shown << s->widget()->objectName();
        return shown;
    }
    // Combine, the merge table, the merge graph again, "Exit".
    void MergeAndExit() {
        Main().Click("Tool_Merge");
        Combine(Channel("A.csv", "QUL4500", 0, 5, 10), Channel("B.csv", "QUL4500", 0, 5, 20));
        Main().Click("Tool_Table");
        QApplication::processEvents();
        Main().Click("Tool_Graph");
        QApplication::processEvents();
        W().Command3_Click();
        QApplication::processEvents();
    }
    int64_t Points(int plot) { return W().CWGraph1->Plots(plot).PointCount(); }
    bool ToolOn(int b) { return Main().ToolButton(b).Enabled(); }
};

TEST_F(MergeTest, ThreeChannelFilesOnOneTimeAxisAndInTheTable) {
    const QString f1 = Channel("A_CH1.csv", "QUL4500", 30, 10, 100);
    const QString f2 = Channel("B_CH2.csv", "QUL4500", 0, 8, 200);    // starts first
    const QString f3 = Channel("C_CH3.csv", "QUL4500", 35, 12, 300);  // ends last
    Main().Click("Tool_Merge");
    ASSERT_TRUE(W().IsLoaded());
    EXPECT_EQ(frmNo, 3);
    EXPECT_EQ(Main().StatusPanel1(), "1");
    EXPECT_EQ(W().file_open->text(), Lang.MDIFormText(43));
    EXPECT_FALSE(Shown(W().Command1(1)));
    EXPECT_FALSE(Shown(W().Label(1)));

    Choose(0, f1);
    EXPECT_EQ(W().Label4(0)->Caption(), f1);
    EXPECT_TRUE(Shown(W().Command1(1)));
    EXPECT_FALSE(Shown(W().file_open));
    Choose(1, f2);
    EXPECT_TRUE(Shown(W().Command1(2)));
    EXPECT_TRUE(Shown(W().file_open));
    EXPECT_TRUE(Shown(W().Command4));
    EXPECT_TRUE(Shown(W().Label(6)));
    EXPECT_FALSE(Shown(W().Label(7)));
    Choose(2, f3);
    EXPECT_TRUE(Shown(W().Image1(9)));

    W().file_open_Click();
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    // From the fourth record of the earliest file to the last record of the latest.
    EXPECT_EQ(TimeFirst(3), At(3));
    EXPECT_EQ(TimeLast(3), At(35 + 11));
    EXPECT_EQ(W().CWGraph1->Axes(1).Minimum(), static_cast<double>(At(3)));
    EXPECT_EQ(W().CWGraph1->Axes(1).Maximum(), static_cast<double>(At(46)));
    EXPECT_EQ(W().CWGraph1->ChartLength(), 8);
    const int64_t counts[] = {10, 8, 12};
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(Points(p), counts[(p - 1) / 3]) << p;
    // The set's columns hold the file loaded last.
    EXPECT_EQ(RecCount(3), 12);
    EXPECT_EQ(DataRec(3).PV1.Text(12), "312");
    EXPECT_EQ(ZoomCount(3), 0);
    EXPECT_FALSE(Shown(W().Frame1));
    EXPECT_TRUE(W().file_open->isEnabled());
    for (int b : {2, 3, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_TRUE(ToolOn(b)) << b;
    for (int b : {1, 4, 5, 14}) EXPECT_FALSE(ToolOn(b)) << b;

    // The merge table was loaded by the combine; tool button 8 shows it.
    ASSERT_TRUE(T().IsLoaded());
    Main().Click("Tool_Table");
    EXPECT_EQ(T().Caption(), Lang.DigitalText(21) + "[]");
    const QString paths[] = {f1, f2, f3};
    for (int i = 0; i <= 2; ++i) {
        fpSpread& g = *T().fpSpread1(i);
        EXPECT_EQ(T().Label1(i)->Caption(), paths[i]);
        EXPECT_EQ(g.MaxRows(), counts[i]);
        EXPECT_EQ(g.MaxCols(), 4);
        EXPECT_EQ(QStringList({g.GetText(1, 0), g.GetText(2, 0), g.GetText(3, 0), g.GetText(4, 0)}),
                  QStringList({"TIME", "PV", "SP", "MV"}));
        EXPECT_TRUE(g.ReadOnly());
    }
    EXPECT_EQ(T().fpSpread1(1)->GetText(1, 2), fpSpread::DateTimeText(At(1)));
    EXPECT_EQ(T().fpSpread1(1)->GetText(2, 2), "202");
    EXPECT_EQ(T().fpSpread1(1)->GetText(3, 2), "200");
    EXPECT_EQ(T().fpSpread1(1)->GetText(4, 2), "2");
    EXPECT_EQ(T().fpSpread1(2)->GetText(2, 12), "312");

    // A combine of two files after one of three takes its time range from the two only.
    W().Label4(2)->SetCaption("");
    W().file_open_Click();
    EXPECT_EQ(TimeFirst(3), At(3));
    EXPECT_EQ(TimeLast(3), At(39));
    EXPECT_EQ(RecCount(3), 8);
}

struct ModelCase {
    const char* codes[3];  // "" = file not chosen
    const char* message;   // "" = combined
};

class MergeModelTest : public MergeTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(MergeModelTest, FilesOneAndTwoMustBeOfOneSingleChannelModel) {
    const ModelCase& c = GetParam();
    Main().Click("Tool_Merge");
    for (int i = 0; i <= 2; ++i) {
        if (QString(c.codes[i]).isEmpty()) continue;
        Choose(i, Channel(QString("F%1.CSV").arg(i + 1), c.codes[i], 0, 6, 10));
    }
    W().file_open_Click();
    const QString message = c.message;
    if (message.isEmpty()) {
        EXPECT_TRUE(RecordedMsgBoxes().empty());
        EXPECT_EQ(Points(1), 6);
        return;
    }
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text, message);
    EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");
    // Nothing is loaded.
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(Points(p), 0) << p;
    EXPECT_FALSE(T().IsLoaded());
    EXPECT_FALSE(ToolOn(2));
    EXPECT_FALSE(Shown(W().Frame1));
    EXPECT_TRUE(W().file_open->isEnabled());
    EXPECT_TRUE(W().Command1(0)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MergeModelTest,
    ::testing::Values(ModelCase{{"QUL4500", "QUL4500", "QUL4500"}, ""},
                      ModelCase{{"QUL4200", "QUL4200", ""}, ""},
                      ModelCase{{"QUL4300", "QUL4500", ""},
                                "Please select the same model. => #1 QUL4300   #2 QUL4500   #3 "},
                      ModelCase{
                          {"QUL4300", "QUL4300", "QUL4300"},
                          "Please select the same model. => #1 QUL4300   #2 QUL4300   #3 QUL4300"},
                      ModelCase{{"QUL4500", "QUL4200", ""},
                                "Please select the same model. => #1 QUL4500   #2 QUL4200   #3 "},
                      ModelCase{{"QUL4500", "QUL4500", "QUL4200"}, ""}));

TEST_F(MergeTest, ClearForgetsTheFilesAndAFileOnItsOwnIsRefused) {
    const QString f1 = Channel("A.csv", "QUL4200", 0, 5, 10);
    const QString f2 = Channel("B.csv", "QUL4200", 0, 5, 20);
    Main().Click("Tool_Merge");
    Combine(f1, f2);
    ASSERT_EQ(Points(4), 5);
    W().Command4_Click();
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(W().Label4(i)->Caption(), "");
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(Points(p), 0) << p;
    EXPECT_FALSE(Shown(W().Command1(1)));
    EXPECT_FALSE(Shown(W().Label(1)));
    EXPECT_TRUE(Shown(W().file_open));
    EXPECT_TRUE(Shown(W().Command4));
    EXPECT_EQ(T().fpSpread1(1)->MaxRows(), 5);  // the table keeps what it shows

    Choose(0, f1);
    W().file_open_Click();
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text,
              "Please select the same model. => #1 QUL4200   #2    #3 ");
}

TEST_F(MergeTest, WhatTheReaderTakesFromTheChannelFiles) {
    Main().Click("Tool_Merge");
    // Not a CSV file name: refused, the choice stays as it was.
    CommonDialog::Script({{Dir() + "A.LOG"}});
    W().Command1_Click(0);
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.MDIFormText(14));
    EXPECT_EQ(W().Label4(0)->Caption(), "");
    // A cancelled dialog changes nothing.
    CommonDialog::Script({{""}});
    W().Command1_Click(0);
    EXPECT_EQ(W().Label4(0)->Caption(), "");
    RecordedMsgBoxes().clear();

    const QString longMv = TimeText(At(1)) + ",1234.5678,1000.0000,99.123456789";
    const QString f1 = Channel("A.csv", "QUL4500", 0, 6, 10,
                               {{1, "2024-03-05 9:02:00,7,7,7"}, {2, longMv.toLatin1()}});
    // The fourth record has three fields only: the records before it are shown, and no file
    // after it is loaded.
    const QString f2 = Channel("B.csv", "QUL4500", 0, 6, 20, {{3, "2024-03-05 09:03:30,1,2"}});
    const QString f3 = Channel("C.csv", "QUL4500", 0, 6, 30);
    Combine(f1, f2, f3);
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    EXPECT_EQ(Points(1), 7);  // the line with an 18-character time is not a record
    const fpSpread& g1 = *T().fpSpread1(0);
    EXPECT_EQ(g1.GetText(2, 3), "1234.5678");
    EXPECT_EQ(g1.GetText(4, 3), "99.123456789");  // the whole value, however long the line
    EXPECT_EQ(Points(4), 3);
    EXPECT_EQ(T().fpSpread1(1)->MaxRows(), 3);
    EXPECT_EQ(Points(7), 0);
    EXPECT_EQ(RecCount(3), 3);
    EXPECT_TRUE(ToolOn(2));  // the combine still ends as a combine does
    EXPECT_TRUE(W().file_open->isEnabled());
}

TEST_F(MergeTest, ALineTooLongToBeDataIsPassedOverAndTheCombineGoesOn) {
    // A line of the longest length, its line end included, is read whole; one byte more and
    // it is a data line that is no record, as one without a time is: the records after it
    // are shown and the files after it loaded.
    const std::string record = TimeText(At(3)).toStdString() + ",5,5,";
    struct Case {
        const char* name;
        std::string line;
        int after;  // the record it follows
        int64_t points1, points4;
    } cases[] = {
        {"record at the limit", record + std::string(kLongestCsvLine - 2 - record.size(), '9'), 3,
         7, 6},
        {"line past the limit", std::string(kLongestCsvLine - 1, 'x'), 4, 6, 6},
        {"record past the limit", record + std::string(kLongestCsvLine - 1 - record.size(), '9'), 4,
         6, 6},
        {"NUL bytes past the limit", std::string(kLongestCsvLine + 100, '\0'), 4, 6, 6},
    };
    for (const Case& c : cases) {
        Main().Click("Tool_Merge");
        const QString f1 =
            Channel("A.csv", "QUL4500", 0, 6, 10, {{c.after, QByteArray::fromStdString(c.line)}});
        Combine(f1, Channel("B.csv", "QUL4500", 0, 6, 20));
        EXPECT_TRUE(RecordedMsgBoxes().empty()) << c.name;
        EXPECT_EQ(Points(1), c.points1) << c.name;
        EXPECT_EQ(Points(4), c.points4) << c.name;
        EXPECT_EQ(T().fpSpread1(0)->GetText(2, c.points1), "16") << c.name;  // the last record
        EXPECT_TRUE(ToolOn(2)) << c.name;
        W().Command3_Click();
        QApplication::processEvents();
    }
}

TEST_F(MergeTest, AFileTheScanCannotReadIsReportedAndTheCombineGoesOn) {
    // The fourth record's time is no date: the scan reports it and ends; the load then shows
    // the records before that line.
    const QString f1 = Channel("A.csv", "QUL4200", 0, 6, 10);
    const QString f2 = Channel("B.csv", "QUL4200", 0, 6, 20);
    QString f3 = Channel("C.csv", "QUL4200", 0, 3, 30, {{3, "2024-13-45 10:00:00,1,2,3"}});
    Main().Click("Tool_Merge");
    Combine(f1, f2, f3);
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.MDIFormText(14));
    EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");
    EXPECT_EQ(Points(1), 6);
    EXPECT_EQ(Points(4), 6);
    EXPECT_EQ(Points(7), 3);
    EXPECT_EQ(TimeFirst(3), At(3));
}

TEST_F(MergeTest, AChannelFileThatIsAFifoIsReportedWithoutWaiting) {
    const QString f1 = Channel("A.csv", "QUL4200", 0, 6, 10);
    const QString f2 = Channel("B.csv", "QUL4200", 0, 6, 20);
    const test::FifoRelease fifo((Dir() + "C.csv").toStdString());
    Main().Click("Tool_Merge");
    Combine(f1, f2, QString::fromStdString(fifo.path()));
    EXPECT_FALSE(fifo.Fired());
    // The scan's report (the model check follows, the file giving no model).
    ASSERT_FALSE(RecordedMsgBoxes().empty());
    EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.MDIFormText(14));
    EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");
}

TEST_F(MergeTest, LegendAndZoomAreTheGraphWindowsForSetThree) {
    const QString f1 = Channel("A.csv", "QUL4500", 0, 30, 10);  // ends later
    const QString f2 = Channel("B.csv", "QUL4500", 0, 20, 20);  // loaded last
    Main().Click("Tool_Merge");
    Combine(f1, f2);
    W().Label_Click(5);
    EXPECT_FALSE(LegendChecked(3)(5));
    EXPECT_FALSE(W().CWGraph1->Plots(5).Visible());
    W().Image1_Click(5);
    EXPECT_TRUE(W().CWGraph1->Plots(5).Visible());

    W().CWGraph1->Axes(1).SetMinMax(static_cast<double>(At(5)), static_cast<double>(At(10)));
    emit W().CWGraph1->ZoomFinished();
    EXPECT_EQ(ZoomCount(3), 1);
    EXPECT_EQ(ZoomMin(3)(1), At(5));
    // The scroller ends at the last record of the file loaded last.
    EXPECT_TRUE(Shown(W().CWSlide7));
    EXPECT_EQ(W().CWSlide7->Axis().Maximum(), static_cast<double>(At(19) - 5 * kMinute));
}

TEST_F(MergeTest, LegendPicturesAndTitleAsTheGraphWindowsShowThem) {
    auto picture = [](VbLabel* icon) { return icon->pixmap().toImage(); };
    CursorToolOff(1);
    const QImage checked = picture(Main().Graph(1)->Image1(1));
    const QImage unchecked = picture(Main().Graph(1)->Image1(10));
    ASSERT_FALSE(checked.isNull());
    ASSERT_NE(checked, unchecked);
    // The merge window loads in a frame not yet maximised; its pictures do not keep that size.
    Main().Click("Tool_Merge");
    Choose(0, Channel("A.csv", "QUL4500", 0, 5, 10));
    Choose(1, Channel("B.csv", "QUL4500", 0, 5, 20));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(picture(W().Image1(i)), checked) << i;
        EXPECT_TRUE(W().Image1(i)->hasScaledContents()) << i;
    }
    W().Label_Click(2);
    EXPECT_EQ(picture(W().Image1(2)), unchecked);
    W().Image1_Click(2);
    EXPECT_EQ(picture(W().Image1(2)), checked);

    // The title of the path lines stands clear of the file buttons, whatever the window size.
    for (const QSize size : {QSize(1280, 750), QSize(1600, 950), QSize(925, 640)}) {
        W().SubWindow()->showNormal();
        W().SubWindow()->resize(size);
        QApplication::processEvents();
        const QRect title = W().Label2->geometry();
        EXPECT_FALSE(title.intersects(W().Command1(0)->geometry())) << size.width();
        const QFontMetrics text(W().Label2->font());
        EXPECT_GE(title.height(), text.height()) << size.width();
        EXPECT_GE(title.width(), text.horizontalAdvance(W().Label2->text())) << size.width();
    }
}

TEST_F(MergeTest, ExitLeavesNoMergeWindowBehind) {
    auto mergeGone = [&] {
        EXPECT_FALSE(W().IsLoaded());
        EXPECT_FALSE(T().IsLoaded());
        for (QMdiSubWindow* s : Main().MdiArea()->subWindowList())
            EXPECT_TRUE(s != W().SubWindow() && s != T().SubWindow());
        EXPECT_EQ(Main().StatusPanel1(), "");
    };
    // No file open: nothing is left to show.
    MergeAndExit();
    LeaveAndComeBack();
    mergeGone();
    EXPECT_EQ(ShownChildren(), QStringList());
    EXPECT_EQ(Main().windowTitle(), "Tarvello");
    EXPECT_FALSE(Main().Menu("M_View").Enabled());

    // A file in set 1: its window comes back, and once it is closed nothing is left either.
    CommonDialog::Script({{Channel("S1.CSV", "QUL4500", 0, 5, 10)}});
    Main().Click("MF_Open");
    QApplication::processEvents();
    MergeAndExit();
    LeaveAndComeBack();
    mergeGone();
    EXPECT_EQ(ShownChildren(), QStringList({"frmDataGraph_1"}));
    EXPECT_TRUE(Main().Menu("M_View").Enabled());
    Main().Graph(1)->SubWindow()->close();
    QApplication::processEvents();
    LeaveAndComeBack();
    mergeGone();
    EXPECT_EQ(ShownChildren(), QStringList());
    EXPECT_EQ(Main().windowTitle(), "Tarvello");
}

TEST_F(MergeTest, ExitOrCloseDuringACombineStopsItAndLeavesNothingBehind) {
    const QString f1 = Channel("A.csv", "QUL4500", 0, 50, 10);
    const QString f2 = Channel("B.csv", "QUL4500", 0, 50, 20);
    for (const bool byFrame : {false, true}) {
        SCOPED_TRACE(byFrame ? "frame closed" : "Exit");
        Main().Click("Tool_Merge");
        Choose(0, f1);
        Choose(1, f2);
        // The press waits in the queue until the combine lets window events run.
        QTimer::singleShot(0, [&] {
            if (byFrame)
                W().SubWindow()->close();
            else
                W().Command3_Click();
        });
        W().file_open_Click();
        QApplication::processEvents();
        EXPECT_LT(RecCount(3), 50);  // the combine stopped at once
        EXPECT_FALSE(W().IsLoaded());
        EXPECT_FALSE(T().IsLoaded());
        EXPECT_EQ(ShownChildren(), QStringList());
        EXPECT_EQ(Main().windowTitle(), "Tarvello");
        EXPECT_EQ(Main().StatusPanel1(), "");
        EXPECT_TRUE(ToolOn(14));
        for (int b = 2; b <= 13; ++b) EXPECT_FALSE(ToolOn(b)) << b;
    }
    // The next merge window starts afresh and combines.
    Main().Click("Tool_Merge");
    Combine(f1, f2);
    EXPECT_EQ(Points(4), 50);
}

TEST_F(MergeTest, ClosingGivesTheToolsBack) {
    Main().Click("Tool_Merge");
    Combine(Channel("A.csv", "QUL4200", 0, 5, 10), Channel("B.csv", "QUL4200", 0, 5, 20));
    ASSERT_TRUE(T().IsLoaded());
    W().Command3_Click();
    EXPECT_FALSE(W().IsLoaded());
    EXPECT_FALSE(T().IsLoaded());
    EXPECT_EQ(Main().StatusPanel1(), "");
    EXPECT_TRUE(ToolOn(1));
    EXPECT_TRUE(ToolOn(14));
    for (int b = 2; b <= 13; ++b) EXPECT_FALSE(ToolOn(b)) << b;

    // With a file shown in set 1, its window is current again with every tool.
    CommonDialog::Script({{Channel("S1.CSV", "QUL4200", 0, 5, 10)}});
    Main().Click("MF_Open");
    ASSERT_FALSE(FilePath(1).isEmpty());
    Main().Click("Tool_Merge");
    EXPECT_EQ(frmNo, 3);
    W().Command3_Click();
    EXPECT_EQ(frmNo, 1);
    for (int b = 1; b <= 14; ++b) EXPECT_TRUE(ToolOn(b)) << b;
    EXPECT_TRUE(Main().Menu("M_Window").Enabled());

    // A later load starts with no file chosen and the design's state.
    Main().Click("Tool_Merge");
    EXPECT_EQ(W().Label4(0)->Caption(), "");
    EXPECT_FALSE(Shown(W().file_open));
    EXPECT_FALSE(Shown(W().Label(1)));
}

// The merge table closed while the merge window is open hands back to the merge window, not
// to a graph window lying further down: set 3 stays current and the tools stay as it set them.
TEST_F(MergeTest, ClosingTheMergeTableGoesBackToTheMergeWindow) {
    CommonDialog::Script({{Channel("S1.CSV", "QUL4200", 0, 5, 10)}});
    Main().Click("MF_Open");
    QApplication::processEvents();
    Main().Click("Tool_Merge");
    Combine(Channel("A.csv", "QUL4200", 0, 5, 10), Channel("B.csv", "QUL4200", 0, 5, 20));
    Main().Click("Tool_Table");
    QApplication::processEvents();
    ASSERT_EQ(Main().MdiArea()->activeSubWindow(), T().SubWindow());
    T().SubWindow()->close();
    QApplication::processEvents();
    EXPECT_EQ(Main().MdiArea()->activeSubWindow(), W().SubWindow());
    EXPECT_EQ(frmNo, 3);
    EXPECT_EQ(Main().StatusPanel1(), "1");
    EXPECT_FALSE(ToolOn(1));
    EXPECT_FALSE(ToolOn(14));
}

TEST_F(MergeTest, TheMergeTableShowsWholeTimesAtEverySize) {
    // Evening records every three seconds from 21:00 on: well over a thousand rows of
    // one-digit hours come before the longer two-digit ones, so a width taken from the rows
    // near the top cuts the times further down.
    const int evening = 12 * 60;
    Main().Click("Tool_Merge");
    Combine(Channel("A.csv", "QUL4500", evening, 1300, 100, {}, 3),
            Channel("B.csv", "QUL4500", evening + 1, 1300, 200, {}, 3),
            Channel("C.csv", "QUL4500", evening + 2, 1300, 300, {}, 3));
    Main().Click("Tool_Table");
    QApplication::processEvents();
    // From small restored frames up to maximised, on both screen sizes.
    const QSize frames[] = {{700, 450}, {1000, 450}, {933, 667}, {}};
    for (const QSize screen : {QSize(1280, 800), QSize(1600, 1000)}) {
        Main().resize(screen);
        for (const QSize frame : frames) {
            if (frame.isEmpty()) {
                T().SubWindow()->showMaximized();
            } else {
                T().SubWindow()->showNormal();
                T().SubWindow()->resize(frame);
            }
            QApplication::processEvents();
            SCOPED_TRACE(::testing::Message()
                         << frame.width() << "x" << frame.height() << " in " << screen.width());
            for (int i = 0; i <= 2; ++i) {
                const fpSpread& grid = *T().fpSpread1(i);
                const QTableView& view = *grid.View();
                const QFontMetrics fm(view.font());
                int widest = 0;
                for (int64_t r = 1; r <= grid.MaxRows(); ++r)
                    widest = std::max(widest, fm.horizontalAdvance(grid.GetText(1, r)));
                EXPECT_GE(view.columnWidth(0), widest + 6) << "grid " << i;
                int columns = 0;
                for (int c = 0; c < 4; ++c) columns += view.columnWidth(c);
                EXPECT_LE(columns, view.viewport()->width()) << "grid " << i;
            }
        }
    }
}

}  // namespace
