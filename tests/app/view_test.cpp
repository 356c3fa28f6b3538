/*
 * Tests the viewer's view commands as the user reaches them through the main window: the style
 * button, the line width and grid items, the language switch, the whole-file and zoom-out buttons,
 * time search, and the merge and splitter buttons. It also tests how the viewer treats non-regular
 * files placed beside it. Each test runs on the ViewerTest fixture, picks the current window set
 * through frmNo, fires a command, and then checks the window's controls, the settings held in
 * memory and SetGraphInfo.ini in Dir(). ViewCommandTest adds helpers to read that file and to
 * reach a set by number. ModalWatch tells whether a command opened a modal dialog.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include "cmd_view.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "frmDataDigital_1.h"
#include "frmDataGraphSet.h"
#include "frmDataGraph_1.h"
#include "log.h"
#include "modSub.h"
#include "settings.h"
#include "special_files.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

namespace {

// The colour the widget's palette paints its background with; used to compare window and legend
// backs against the back colour a style should give.
QColor BackOf(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

// The legend's value texts stand on the legend's own back, in either style.
void ExpectNoTextChips(GraphWindowFace& w) {
    // Covers legend items 1 to 9. A filled background or non-zero margins on one of these labels
    // would draw a coloured chip behind its text.
    for (int i = 1; i <= 9; ++i) {
        EXPECT_FALSE(w.Label(i)->autoFillBackground()) << i;
        EXPECT_EQ(w.Label(i)->contentsMargins(), QMargins()) << i;
    }
}

class ViewCommandTest : public ViewerTest {
  protected:
    // Reads one key from SetGraphInfo.ini in the fixture folder with an empty default, so a
    // missing key compares equal to "".
    QString Ini(const char* section, const char* key) const {
        return GetPrivateProfileString(section, key, "", 20, Dir() + "SetGraphInfo.ini");
    }
    // Window set k seen through its graph-window face; the pointer is dereferenced unchecked.
    GraphWindowFace& G(int k) { return *frmObject(k); }
    // The status bar's current text; an empty string means no message is showing.
    QString StatusMessage() { return Main().statusBar()->currentMessage(); }
};

}  // namespace

// The shipped settings start both windows dark.
TEST_F(ViewCommandTest, StyleButtonTogglesTheCurrentWindowOnly) {
    // Makes set 1 current, so toolbar button 6 acts on it and set 2 can serve as the untouched
    // control.
    frmNo = 1;
    GraphWindowFace& w = G(1);
    ASSERT_EQ(w.CWGraph1->GraphFrameColor(), 0x303030);
    // Legend items 10 and 11 and both cursors are switched on so that the end of the test can show
    // the style switch turns them off.
    LegendChecked(1)(10) = true;
    LegendChecked(1)(11) = true;
    w.CWGraph1->Cursors(1).SetVisible(true);
    w.CWGraph1->Cursors(2).SetVisible(true);

    // Each row is one press of button 6. The ini stores colours as decimals, for example 0xE0E0E0
    // = 14737632, 0x303030 = 3158064 and 0xFFFFFF = 16777215. The first press goes from dark to
    // bright (code "0"), the second back to dark (code "1").
    struct Expect {
        const char* code;
        VbColor frame, text, back;
        const char* timeSetting;
        const char* frameSetting;
        const char* checked;
        const char* unchecked;
    } steps[] = {
        {"0", 0xE0E0E0, 0x000000, 0xE0E0E0, "0", "14737632", "MV_Style_1", "MV_Style_2"},
        {"1", 0x303030, 0xFFFFFF, 0x404040, "16777215", "3158064", "MV_Style_2", "MV_Style_1"},
    };
    for (const Expect& e : steps) {
        // Each press toggles away from the style in force, so the rows must stay in this order.
        Main().Toolbar_ButtonClick(6);
        EXPECT_EQ(w.Label3(1)->Caption(), e.code);
        EXPECT_EQ(w.CWGraph1->GraphFrameColor(), e.frame);
        EXPECT_EQ(w.CWGraph1->PlotAreaColor(), e.frame);
        EXPECT_EQ(w.CWGraph1->Axes(1).LabelsColor(), e.text);
        EXPECT_EQ(w.CWGraph1->Axes(1).MajorTickColor(), e.text);
        for (int i = 0; i <= 2; ++i)
            EXPECT_EQ(w.Label4(i)->palette().color(QPalette::WindowText), ToQColor(e.text));
        EXPECT_EQ(w.Label(0)->palette().color(QPalette::WindowText), ToQColor(e.text));
        for (const QWidget* back :
             {w.Window(), w.Show_Legend, w.Show_Legend_1, w.Show_Legend_2, w.Show_Legend_3})
            EXPECT_EQ(BackOf(back), ToQColor(e.back)) << back->objectName().toStdString();
        EXPECT_EQ(w.CWSlide7->BackColor(), e.back);
        ExpectNoTextChips(w);
        EXPECT_EQ(Ini("Color", "TIME_Color"), e.timeSetting);
        EXPECT_EQ(Ini("Color", "Frame_Color"), e.frameSetting);
        // XAxisColor and FrameColor must equal the values just written to the file.
        EXPECT_EQ(XAxisColor, e.text);  // memory follows the file
        EXPECT_EQ(FrameColor, e.frame);
        EXPECT_TRUE(Main().Menu(e.checked).Checked());
        EXPECT_FALSE(Main().Menu(e.unchecked).Checked());
    }
    // Checked after both presses: the legend items and cursors switched on before the loop stay
    // off.
    EXPECT_FALSE(LegendChecked(1)(10));
    EXPECT_FALSE(LegendChecked(1)(11));
    EXPECT_FALSE(w.CWGraph1->Cursors(1).Visible());
    EXPECT_FALSE(w.CWGraph1->Cursors(2).Visible());
    // The other window keeps what it had.
    EXPECT_EQ(G(2).CWGraph1->GraphFrameColor(), 0x303030);
    EXPECT_EQ(G(2).Label3(1)->Caption(), "1");
}

TEST_F(ViewCommandTest, TheChosenStyleHoldsForTheDisplaySettingsLaterWindowsAndTheNextStart) {
    frmNo = 1;
    // Picks the bright style directly, rather than toggling from the current one.
    MV_Style_1_Click();
    // The dialog shows the black time axis in force, and applying it keeps it.
    frmDataGraphSet dialog(&Main());
    // The dialog takes the colours in force on load; Shape(12) shows the time-axis colour.
    dialog.Form_Load();
    EXPECT_EQ(dialog.Shape(12)->FillColor(), 0);
    // Applying the dialog unchanged must keep the black time axis in both windows and in the file.
    dialog.Command1_Click();
    EXPECT_EQ(G(1).CWGraph1->Axes(1).LabelsColor(), 0);
    EXPECT_EQ(G(2).CWGraph1->Axes(1).LabelsColor(), 0);
    EXPECT_EQ(Ini("Color", "TIME_Color"), "0");
    EXPECT_EQ(Ini("Color", "Frame_Color"), "14737632");

    // The look the bright style gives: code "0", frame 0xE0E0E0, black time labels and a 0xE0E0E0
    // legend back.
    auto expectBright = [](GraphWindowFace& w) {
        EXPECT_EQ(w.Label3(1)->Caption(), "0");
        EXPECT_EQ(w.CWGraph1->GraphFrameColor(), 0xE0E0E0);
        EXPECT_EQ(w.CWGraph1->Axes(1).LabelsColor(), 0);
        EXPECT_EQ(BackOf(w.Show_Legend), ToQColor(0xE0E0E0));
    };
    // A window loaded later in the run starts bright.
    G(2).Unload();
    // A reload takes the style from the settings, not from what the window showed before.
    G(2).Load();
    expectBright(G(2));
    // So does every window at the next start.
    LoadGraphInfo();
    G(1).Unload();
    G(1).Load();
    expectBright(G(1));
}

TEST_F(ViewCommandTest, AStyleSwitchWithNoFileOpenShowsNoWindow) {
    // Counts the MDI subwindows currently visible.
    auto shownChildren = [&] {
        int n = 0;
        for (QMdiSubWindow* s : Main().MdiArea()->subWindowList()) n += s->isVisible();
        return n;
    };
    // frmNo is int16_t, hence the cast; set 3 is the merge window.
    for (const int set : {1, 3}) {  // a graph window never shown, the merge window not loaded
        frmNo = static_cast<int16_t>(set);
        Main().Toolbar_ButtonClick(6);
        EXPECT_EQ(shownChildren(), 0) << set;
        // The switch posts no status message.
        EXPECT_EQ(StatusMessage(), "") << set;
    }
    EXPECT_FALSE(frmObject(3)->IsLoaded());
    // Each window was not bright, so each switch chose bright: the merge window loads so.
    Main().Click("Tool_Merge");
    EXPECT_EQ(frmObject(3)->CWGraph1->GraphFrameColor(), 0xE0E0E0);
    EXPECT_EQ(shownChildren(), 1);
}

// Code "0" says bright, but frame 255 equals neither 0xE0E0E0 nor 0x303030.
class OddFrameTest : public ViewCommandTest {
  protected:
    // Bright code but a frame colour of neither style.
    std::vector<Setting> ExtraSettings() const override {
        return {{"Color", "TIME_Color", "0"}, {"Color", "Frame_Color", "255"}};
    }
};

// The first press gives bright even though the code already reads bright, because the frame is not
// the bright one. The second press then goes dark.
TEST_F(OddFrameTest, AnyFrameButTheBrightOneTurnsBright) {
    frmNo = 1;
    ASSERT_EQ(G(1).Label3(1)->Caption(), "0");
    ExpectNoTextChips(G(1));  // loaded bright
    Main().Toolbar_ButtonClick(6);
    EXPECT_EQ(G(1).Label3(1)->Caption(), "0");
    EXPECT_EQ(G(1).CWGraph1->GraphFrameColor(), 0xE0E0E0);
    Main().Toolbar_ButtonClick(6);
    EXPECT_EQ(G(1).CWGraph1->GraphFrameColor(), 0x303030);
}

TEST_F(ViewCommandTest, LineWidthAndGridCommandsSetTheWindowAndTheSettingsFile) {
    // Each row gives the command, the Label3 index holding its mode code, the expected code, the
    // [Line] key and value written, and the expected width or grid divisions. For example,
    // MY_Dense1 writes Y_Grid=5 and gives axis 3 twenty major divisions.
    struct Case {
        const char* command;
        int code;  // Label3 index
        const char* value;
        const char* key;
        const char* setting;
        int width;      // line width of all plots, 0 = not a width command
        int axis;       // axis of a grid command
        int divisions;  // its major divisions
    } cases[] = {
        {"MVL_Thick", 2, "2", "Plots_Width", "3", 3, 0, 0},
        {"MVL_Middle", 2, "1", "Plots_Width", "2", 2, 0, 0},
        {"MVL_Normal", 2, "0", "Plots_Width", "1", 1, 0, 0},
        {"MY_Dense2", 3, "2", "Y_Grid", "10", 0, 3, 30},
        {"MY_Dense1", 3, "1", "Y_Grid", "5", 0, 3, 20},
        {"MY_standard", 3, "0", "Y_Grid", "0", 0, 3, 10},
        {"MX_Dense2", 4, "2", "X_Grid", "10", 0, 1, 13},
        {"MX_Dense1", 4, "1", "X_Grid", "5", 0, 1, 10},
        {"MX_Standard", 4, "0", "X_Grid", "0", 0, 1, 5},
    };
    frmNo = 2;
    GraphWindowFace& w = G(2);
    // The values held in memory are saved so the test can show the commands change only the window
    // and the file.
    const int16_t memWidth = PlotWidth, memY = YGridMode, memX = XGridMode;
    for (const Case& c : cases) {
        // Minor grids are switched on before each command, so each grid command is seen to switch
        // its axis's minor grid off.
        w.CWGraph1->Axes(1).SetMinorGrid(true);
        w.CWGraph1->Axes(3).SetMinorGrid(true);
        Main().Click(c.command);
        EXPECT_EQ(w.Label3(c.code)->Caption(), c.value) << c.command;
        EXPECT_TRUE(Main().Menu(c.command).Checked()) << c.command;
        EXPECT_EQ(Ini("Line", c.key), c.setting) << c.command;
        // A zero width marks a grid row, and a zero axis marks a width row.
        if (c.width) {
            for (int p = 1; p <= 9; ++p)
                EXPECT_EQ(w.CWGraph1->Plots(p).LineWidth(), c.width) << c.command << p;
        }
        if (c.axis) {
            EXPECT_EQ(w.CWGraph1->Axes(c.axis).MajorDivisions(), c.divisions) << c.command;
            EXPECT_FALSE(w.CWGraph1->Axes(c.axis).MinorGrid()) << c.command;
        }
    }
    EXPECT_EQ(G(1).CWGraph1->Plots(1).LineWidth(), memWidth);  // window 1 untouched
    EXPECT_EQ(PlotWidth, memWidth);
    EXPECT_EQ(YGridMode, memY);
    EXPECT_EQ(XGridMode, memX);
}

TEST_F(ViewCommandTest, LanguageSwitchReTextsMenusAndWindowSetsOneAndTwo) {
    // The fixture starts in Korean.
    ASSERT_EQ(LangCode, "KOR");
    // The paths and models give the expected captions: QUL4400 gives a three-zone window, QUL4100
    // a trend window, and ChannelTag(2) prefixes legend item 3.
    FilePath(1) = "/DATA/ZONE.CSV";
    ModelName(1) = "QUL4400";
    FilePath(2) = "/DATA/ONE.CSV";
    ModelName(2) = "QUL4100";
    ChannelTag(2) = "CH2";
    frmNo = 2;
    Main().Click("MV_Language_ENG");
    EXPECT_EQ(LangCode, "ENG");
    EXPECT_EQ(Ini("Language", "Language"), "ENG");
    EXPECT_TRUE(Main().Menu("MV_Language_ENG").Checked());
    EXPECT_FALSE(Main().Menu("MV_Language_KOR").Checked());
    EXPECT_FALSE(Main().Menu("MV_Language_CHR").Checked());
    EXPECT_EQ(Main().Menu("M_File").Caption(), "File");
    EXPECT_EQ(Main().Menu("MX_Dense2").Caption(), "Dense Grid 2");
    EXPECT_EQ(Main().ToolButton(15).Caption(), "Split Data");
    EXPECT_EQ(G(1).Caption(), "Three-Zone Graph [/DATA/ZONE.CSV]");
    EXPECT_EQ(G(1).Label(1)->Caption(), "Hi.PV");
    EXPECT_EQ(G(1).Label(0)->Caption(), "< Legend >");
    EXPECT_EQ(G(2).Caption(), "Trend Graph [/DATA/ONE.CSV]");
    EXPECT_EQ(G(2).Label(3)->Caption(), "CH2 MV");
    EXPECT_EQ(frmDigital(1)->Caption(), "Three-Zone Table [/DATA/ZONE.CSV]");
    EXPECT_EQ(frmDigital(2)->Caption(), "Data Table [/DATA/ONE.CSV]");

    Main().Click("MV_Language_CHR");
    EXPECT_EQ(Ini("Language", "Language"), "CHR");
    EXPECT_TRUE(Main().Menu("MV_Language_CHR").Checked());
    EXPECT_FALSE(Main().Menu("MV_Language_ENG").Checked());
    EXPECT_NE(Main().Menu("M_File").Caption(), "File");
    // In Chinese, the expected captions come from the Lang tables rather than literals.
    EXPECT_EQ(Main().Menu("M_File").Caption(), Lang.MDIFormText(1));
    EXPECT_EQ(G(1).Caption(), Lang.GraphText(11) + "[/DATA/ZONE.CSV]");

    // The language in force is loaded and written again all the same.
    Lang.MDIFormText(1) = "stale";
    // Stale text and a wrong stored language show that choosing the language already in force
    // still reloads the texts and rewrites the file.
    ASSERT_TRUE(WritePrivateProfileString("Language", "Language", "X", Dir() + "SetGraphInfo.ini"));
    Main().Click("MV_Language_CHR");
    EXPECT_EQ(Ini("Language", "Language"), "CHR");
    EXPECT_EQ(Main().Menu("M_File").Caption(), Lang.MDIFormText(1));
    EXPECT_NE(Lang.MDIFormText(1), "stale");
}

TEST_F(ViewCommandTest, WholeFileButtonInBothTimeModes) {
    const DateTime first = MakeDateTime(2024, 3, 1, 8, 0, 0);
    struct Case {
        const char* mode;
        double min, max;
    } cases[] = {{"0", 0, 7200}, {"1", double(first), double(first + 7200)}};
    frmNo = 1;
    GraphWindowFace& w = G(1);
    for (const Case& c : cases) {
        // State is reset on each pass: two zoom levels recorded, the slider shown, and both axes
        // moved off the full range.
        TimeFirst(1) = first;
        TimeLast(1) = first + 7200;
        TotalSpan(1) = 7200;
        w.Label3(0)->SetCaption(c.mode);
        ZoomCount(1) = 2;
        ZoomMin(1)(1) = first + 60;
        w.CWSlide7->setVisible(true);
        w.CWGraph1->Axes(1).SetMinMax(100, 200);
        w.CWGraph1->Axes(3).SetMinMax(5, 7);
        // Button 9 shows the whole file.
        Main().Toolbar_ButtonClick(9);
        EXPECT_FALSE(w.CWSlide7->isVisible()) << c.mode;
        EXPECT_EQ(ZoomCount(1), 0) << c.mode;
        EXPECT_EQ(w.CWGraph1->Axes(1).Minimum(), c.min) << c.mode;
        EXPECT_EQ(w.CWGraph1->Axes(1).Maximum(), c.max) << c.mode;
        EXPECT_EQ(w.CWGraph1->Axes(3).Minimum(), 5) << c.mode;  // Y axes stay
        EXPECT_EQ(ZoomMin(1)(1), first + 60) << c.mode;         // so do the recorded levels
        // A following zoom-out has no level to go back to: only the Y axes reset.
        Main().Toolbar_ButtonClick(11);
        EXPECT_EQ(w.CWGraph1->Axes(1).Minimum(), c.min) << c.mode;
        EXPECT_EQ(w.CWGraph1->Axes(1).Maximum(), c.max) << c.mode;
        // Zoom-out resets axis 3 to YRange(0).
        EXPECT_EQ(w.CWGraph1->Axes(3).Minimum(), YRange(0)) << c.mode;
    }
}

// Closes a modal dialog that a command opens and says whether there was one.
class ModalWatch {
  public:
    // Queues a zero-delay timer. It runs when events are next processed, either inside a modal
    // dialog's event loop that the command starts or in Seen().
    ModalWatch() {
        QTimer::singleShot(0, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen_ = true;
                modal->close();
            }
        });
    }
    // Processes events so the timer has run even when no modal loop ran it, then reports whether
    // it found a modal widget.
    bool Seen() {
        QApplication::processEvents();
        return seen_;
    }

  private:
    bool seen_ = false;
};

TEST_F(ViewCommandTest, TimeSearchNeedsTheAbsoluteTimeAxis) {
    // Makes set 1 current through the window menu; processing events lets the activation settle.
    Main().MW_Dis_Click(1);
    QApplication::processEvents();
    ASSERT_EQ(frmNo, 1);
    // Caption "0" marks the relative time axis, as in the whole-file test.
    G(1).Label3(0)->SetCaption("0");
    {
        ModalWatch watch;
        Main().Toolbar_ButtonClick(13);
        EXPECT_FALSE(watch.Seen());
    }
    // On the relative axis the search records a single error box with Lang.FindText(13) and opens
    // no dialog.
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.FindText(13));
    EXPECT_FALSE(Lang.FindText(13).isEmpty());
    EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");

    G(1).Label3(0)->SetCaption("1");
    ModalWatch watch;
    Main().Toolbar_ButtonClick(13);
    // On the absolute axis a modal dialog opens, and no further box is recorded.
    EXPECT_TRUE(watch.Seen()) << StatusMessage().toStdString();
    EXPECT_EQ(RecordedMsgBoxes().size(), 1u);
}

TEST_F(ViewCommandTest, MergeButtonLeavesTheFileMenuAndTheSplitter) {
    // Everything is enabled first, so the test sees merge button 14 switch items off.
    for (int b = 1; b <= 15; ++b) Main().ToolButton(b).SetEnabled(true);
    const char* menus[] = {"M_TimeAxis", "M_View",   "M_YGrid",
                           "M_XGrid",    "M_Window", "M_DisplaySet"};
    for (const char* m : menus) Main().Menu(m).SetEnabled(true);
    Main().Toolbar_ButtonClick(14);
    for (int b = 1; b <= 14; ++b) EXPECT_FALSE(Main().ToolButton(b).Enabled()) << b;
    EXPECT_TRUE(Main().ToolButton(15).Enabled());
    for (const char* m : menus) EXPECT_FALSE(Main().Menu(m).Enabled()) << m;
    EXPECT_TRUE(Main().Menu("M_File").Enabled());
    EXPECT_TRUE(Main().Menu("MF_Open").Enabled());
    EXPECT_TRUE(Main().Menu("M_Exit").Enabled());
    // Status panel 1 reads "1" after the merge button.
    EXPECT_EQ(Main().StatusPanel1(), "1");
}

TEST_F(ViewCommandTest, SplitterButtonWithoutTheSplitterReportsNothing) {
    // With no "Ostrand" beside the viewer, button 15 gives no box, no status text and no change of
    // set.
    ASSERT_FALSE(QFile::exists(Dir() + "Ostrand"));
    Main().Toolbar_ButtonClick(15);
    QApplication::processEvents();
    EXPECT_TRUE(RecordedMsgBoxes().empty());
    EXPECT_TRUE(StatusMessage().isEmpty()) << StatusMessage().toStdString();
    EXPECT_EQ(frmNo, 1);
}

TEST_F(ViewCommandTest, SplitterButtonStartsTheProgramBesideTheViewer) {
    // The script writes its argument count to a temporary file and then moves it to "started", so
    // the test never reads a half-written file.
    QFile script(Dir() + "Ostrand");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/started.tmp\"\n"
        "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Main().Toolbar_ButtonClick(15);
    // The viewer does not wait; the program runs on its own.
    QFile started(Dir() + "started");
    // Polls for up to 500 × 20 ms = 10 s.
    for (int i = 0; i < 500 && !started.exists(); ++i) QThread::msleep(20);
    ASSERT_TRUE(started.exists());
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), "0");  // no arguments
    EXPECT_TRUE(RecordedMsgBoxes().empty());
}

TEST_F(ViewCommandTest, FilesBesideTheViewerThatAreNoFilesAreTakenAsMissing) {
    // A FIFO as the language file: read as missing, without waiting on it; the Korean texts
    // stand in for it.
    const QString english = Dir() + "DataString-rUS.xml";
    ASSERT_TRUE(QFile::remove(english));
    // The English language file is replaced by a FIFO; the switch still sets ENG while showing the
    // Korean texts.
    const test::FifoRelease fifo(english.toStdString());
    Main().Click("MV_Language_ENG");
    EXPECT_FALSE(fifo.Fired());
    EXPECT_TRUE(fifo.Intact());
    EXPECT_EQ(LangCode, "ENG");
    EXPECT_EQ(Lang.MDIFormText(1), "파일");
    EXPECT_EQ(Main().Menu("M_File").Caption(), "파일");

    // No settings file, and a FIFO as the defaults it is made from: read as missing.
    const QString settings = Dir() + "SetGraphInfo.ini";
    ASSERT_TRUE(QFile::remove(settings));
    const QString defaults = Dir() + "SetGraphInfo.default.ini";
    ASSERT_TRUE(QFile::remove(defaults));
    {
        const test::FifoRelease fifo(defaults.toStdString());
        LoadGraphInfo();
        EXPECT_FALSE(fifo.Fired());
        // PlotWidth 0 shows that no settings were read.
        EXPECT_EQ(PlotWidth, 0);
    }
    ASSERT_TRUE(QFile::remove(defaults));

    // A folder as the settings file: read as missing, written never, left as it is.
    ASSERT_TRUE(QDir().mkdir(settings));
    LoadGraphInfo();
    EXPECT_EQ(PlotWidth, 0);
    EXPECT_EQ(LangCode, "");
    // The listing includes system entries such as FIFOs, so the comparison catches any file the
    // commands might create.
    const QStringList before = QDir(Dir()).entryList(QDir::AllEntries | QDir::System);
    Main().Click("MVL_Thick");
    Main().Click("MV_Language_KOR");
    EXPECT_EQ(QDir(Dir()).entryList(QDir::AllEntries | QDir::System), before);
    EXPECT_TRUE(QDir(settings).isEmpty());

    // A FIFO as the error log or as a legend icon: the line is lost, the icon fails to load.
    const test::FifoRelease log((Dir() + "Tarvello.log").toStdString());
    WriteLog("a failure");
    const QString icon = Dir() + "Unchecked.ico";
    ASSERT_TRUE(QFile::remove(icon));
    const test::FifoRelease fifoIcon(icon.toStdString());
    // Loading an icon that is a FIFO throws RuntimeError.
    EXPECT_THROW(LoadLegendIcon(G(1).Image1(10), "Unchecked.ico"), RuntimeError);
    EXPECT_FALSE(log.Fired());
    EXPECT_FALSE(fifoIcon.Fired());
    EXPECT_TRUE(log.Intact() && fifoIcon.Intact());
}
