/*
 * Exercises the viewer's main window shell: single-instance refusal, the start-up language, the
 * enabled state of menus and buttons, the window menu, closing sets, and captions and table
 * layouts that follow the model. Most tests go through ViewerTest, which exposes the main window,
 * the graph and table forms of sets 1 and 2, and shared per-set state such as FilePath, WinUsed
 * and frmNo. Tests usually set that state directly, call a handler such as MW_Dis_Click, then run
 * processEvents so queued show, close and resize work is done before the checks.
 */
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "captions.h"
#include "cwgraph.h"
#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "frmDataGraph_1.h"
#include "instance.h"
#include "viewer_fixture.h"

using namespace tv;
using tv::test::ViewerTest;

namespace {

// Items with their design state: enabled at design (before any file), for the start-up check.
const std::pair<const char*, bool> kDesignItems[] = {
    {"MF_Open", true},     {"MF_FileInfo", false},  {"MF_SnippingTool", false},
    {"MF_Excel", false},   {"MF_Preview", false},   {"MF_Print", false},
    {"M_Exit", true},      {"M_TimeAxis", false},   {"MV_Style", false},
    {"MV_Line", false},    {"MV_ZoomIn", false},    {"MV_ZoomOut", false},
    {"MV_Language", true}, {"M_YGrid", false},      {"M_XGrid", false},
    {"M_Window", false},   {"M_DisplaySet", false},
};

}  // namespace

// Runs without the fixture: it builds its own folder holding only the English language file and a
// settings file choosing ENG, so the refusal text comes from that file.
TEST(StartUpTest, ASecondInstanceIsRefusedWithItsMessage) {
    tv::test::App();
    // Shared state left by earlier tests is cleared before the load reads it.
    ResetSharedState();
    QTemporaryDir dir;
    QFile::copy(TV_RESOURCES "/DataString-rUS.xml", dir.filePath("DataString-rUS.xml"));
    QFile ini(dir.filePath("SetGraphInfo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Language]\r\nLanguage=ENG\r\n");
    ini.close();
    // Another copy holds the instance lock.
    SetInstanceLockFolder(dir.path());
    QLockFile other(InstanceLockFile("Tarvello"));
    // tryLock(0) returns at once; asserting success ensures the lock is really held when
    // frmDialog_Load tries to take it.
    ASSERT_TRUE(other.tryLock(0));
    // While recording is on, message boxes are stored instead of shown, so the load cannot block;
    // it is switched off again at the end.
    RecordMsgBoxes(true);
    EXPECT_FALSE(frmDialog_Load(dir.path()));
    ASSERT_EQ(RecordedMsgBoxes().size(), 1u);
    EXPECT_EQ(RecordedMsgBoxes()[0].title, "Error");
    EXPECT_EQ(RecordedMsgBoxes()[0].text, Lang.DialogText(2));
    // Without this check, an empty table text would match an empty box text and pass.
    EXPECT_FALSE(Lang.DialogText(2).isEmpty());
    RecordMsgBoxes(false);
}

class LanguageStartTest : public ViewerTest, public ::testing::WithParamInterface<const char*> {
  protected:
    std::vector<Setting> ExtraSettings() const override {
        // The parameter becomes the Language key of the [Language] section before start-up.
        return {{"Language", "Language", GetParam()}};
    }
};

// For the unknown code XYZ, none of the three language items may be checked.
TEST_P(LanguageStartTest, OnlyTheChosenLanguageIsChecked) {
    const QString code = GetParam();
    EXPECT_EQ(Main().Menu("MV_Language_KOR").Checked(), code == "KOR");
    EXPECT_EQ(Main().Menu("MV_Language_ENG").Checked(), code == "ENG");
    EXPECT_EQ(Main().Menu("MV_Language_CHR").Checked(), code == "CHR");
    // Captions are compared only for ENG, against that language's MDIForm texts.
    if (code == "ENG") {
        EXPECT_EQ(Main().Menu("M_File").Caption(), Lang.MDIFormText(1));
        EXPECT_EQ(Main().ToolButton(15).Caption(), Lang.MDIFormText(44));
        EXPECT_FALSE(Lang.MDIFormText(1).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, LanguageStartTest, ::testing::Values("KOR", "ENG", "CHR", "XYZ"));

using ShellTest = ViewerTest;

TEST_F(ShellTest, StartUpState) {
    // At start-up frmNo is 1 and no set is in use, yet both sets' forms are already loaded, with
    // their subwindows hidden.
    EXPECT_EQ(frmNo, 1);
    EXPECT_FALSE(WinUsed(1));
    EXPECT_FALSE(WinUsed(2));
    for (int k = 1; k <= 2; ++k) {
        EXPECT_TRUE(FilePath(k).isEmpty());
        EXPECT_TRUE(frmObject(k)->IsLoaded());
        EXPECT_TRUE(frmDigital(k)->IsLoaded());
        EXPECT_FALSE(Main().Graph(k)->SubWindow()->isVisible());
        EXPECT_FALSE(Main().Table(k)->SubWindow()->isVisible());
    }
    for (const auto& [name, enabled] : kDesignItems) {
        MenuItem& item = Main().Menu(name);
        // An item must be enabled only if it is enabled at design and was built; an unbuilt item
        // must be disabled, and the message prints Built to tell the two apart.
        EXPECT_EQ(item.Enabled(), enabled && item.Built()) << name << " built " << item.Built();
    }
    EXPECT_TRUE(Main().Menu("MT_AbsTime").Checked());
    for (int b = 1; b <= 15; ++b) {
        MenuItem& button = Main().ToolButton(b);
        // Only buttons 1, 14 and 15 are enabled at design.
        const bool design = b == 1 || b == 14 || b == 15;
        EXPECT_EQ(button.Enabled(), design && button.Built()) << b;
    }
    EXPECT_EQ(Main().windowTitle(), "Tarvello");
}

TEST_F(ShellTest, WindowMenuShowsAndActivatesTheWindow) {
    FilePath(2) = "/DATA/B.CSV";
    // The click makes set 2 current (frmNo 2), marks it used, shows its graph and checks only its
    // window item.
    Main().MW_Dis_Click(2);
    QApplication::processEvents();
    EXPECT_TRUE(Main().Menu("MW_Dis(2)").Checked());
    EXPECT_FALSE(Main().Menu("MW_Dis(1)").Checked());
    EXPECT_TRUE(Main().Graph(2)->SubWindow()->isVisible());
    EXPECT_EQ(frmNo, 2);
    EXPECT_TRUE(WinUsed(2));
}

TEST_F(ShellTest, ClosingTheLastGraphWindowDisablesTheFileCommands) {
    for (int k = 1; k <= 2; ++k) {
        Main().MW_Dis_Click(k);
        QApplication::processEvents();
        FilePath(k) = QString("/DATA/%1.CSV").arg(k);
    }
    // Buttons 2 to 13 and M_View are turned on by hand, as after an open, so the closes can be
    // seen turning them off.
    for (int b = 2; b <= 13; ++b) Main().ToolButton(b).SetEnabled(true);
    Main().Menu("M_View").SetEnabled(true);
    // Closing set 1 clears its use flag and its path, but M_View stays enabled while set 2 is in
    // use.
    Main().Graph(1)->SubWindow()->close();
    QApplication::processEvents();
    EXPECT_FALSE(WinUsed(1));
    EXPECT_TRUE(FilePath(1).isEmpty());
    EXPECT_TRUE(Main().Menu("M_View").Enabled());  // window 2 still in use
    // After the last set closes, the file commands and the time-axis menu go off and set 2's table
    // form is unloaded.
    Main().Graph(2)->SubWindow()->close();
    QApplication::processEvents();
    EXPECT_FALSE(Main().Menu("M_View").Enabled());
    EXPECT_FALSE(Main().Menu("M_TimeAxis").Enabled());
    for (int b = 2; b <= 13; ++b) EXPECT_FALSE(Main().ToolButton(b).Enabled()) << b;
    EXPECT_FALSE(frmDigital(2)->IsLoaded());
}

TEST_F(ShellTest, AGraphWindowShownAgainFillsTheAreaAndLaysItsControlsOutForIt) {
    // The subwindow must match the MDI viewport exactly, and the graph must keep its width share
    // of 745/925, about 0.805, within 0.01.
    auto expectFilled = [&](const char* when) {
        frmDataGraph_1& w = *Main().Graph(1);
        EXPECT_EQ(w.SubWindow()->geometry(), Main().MdiArea()->viewport()->rect()) << when;
        // The graph keeps its design share of the window's width.
        EXPECT_NEAR(double(w.CWGraph1->width()) / w.width(), 745.0 / 925.0, 0.01) << when;
    };
    FilePath(1) = "/DATA/1.CSV";
    Main().MW_Dis_Click(1);
    QApplication::processEvents();
    expectFilled("first shown");
    // The window is shown again first at the same size, then after the main window grows to
    // 1600x1000, so its layout must follow the area at the time it is shown; the path is set again
    // each pass because closing clears it.
    for (const QSize size : {Main().size(), QSize(1600, 1000)}) {
        Main().Graph(1)->SubWindow()->close();
        QApplication::processEvents();
        Main().resize(size);
        QApplication::processEvents();
        FilePath(1) = "/DATA/1.CSV";
        Main().MW_Dis_Click(1);
        QApplication::processEvents();
        expectFilled(size == QSize(1600, 1000) ? "shown again, main window larger" : "shown again");
    }
}

TEST_F(ShellTest, ViewStateCodesMirrorIntoTheMenus) {
    GraphWindowFace& w = *frmObject(1);
    struct Case {
        int index;
        const char* code;
        const char* on;
        std::vector<const char*> off;
    } cases[] = {
        {0, "0", "MT_RelaTime", {"MT_AbsTime"}},
        {0, "1", "MT_AbsTime", {"MT_RelaTime"}},
        {1, "1", "MV_Style_2", {"MV_Style_1"}},
        {1, "0", "MV_Style_1", {"MV_Style_2"}},
        {2, "2", "MVL_Thick", {"MVL_Normal", "MVL_Middle"}},
        {3, "1", "MY_Dense1", {"MY_standard", "MY_Dense2"}},
        {4, "2", "MX_Dense2", {"MX_Standard", "MX_Dense1"}},
        {4, "7", "MX_Dense2", {"MX_Standard", "MX_Dense1"}},  // any other code: no change
    };
    // Writing a Label3 caption should move the menu checks: index 0 is time (0 relative, 1
    // absolute), 1 style, 2 line width, 3 Y grid, 4 X grid; code 7 after 2 leaves MX_Dense2
    // checked.
    for (const Case& c : cases) {
        w.Label3(c.index)->SetCaption(c.code);
        EXPECT_TRUE(Main().Menu(c.on).Checked()) << c.index << " " << c.code;
        for (const char* off : c.off) EXPECT_FALSE(Main().Menu(off).Checked()) << off;
    }
}

class GridSettingsTest : public ViewerTest {
  protected:
    std::vector<Setting> ExtraSettings() const override {
        return {{"Line", "X_Grid", "10"},
                {"Line", "Y_Grid", "10"},
                {"Line", "Plots_Width", "3"},
                {"Color", "TIME_Color", "0"}};
    }
};

TEST_F(GridSettingsTest, TheLoadTakesGridWidthAndStyleFromTheSettings) {
    GraphWindowFace& w = *frmObject(1);
    // With X_Grid 10 the load sets code 2 and 13 major divisions on axis 1; with Y_Grid 10 it sets
    // code 2 and 30 divisions on axis 3; Plots_Width 3 gives line code 2.
    EXPECT_EQ(w.Label3(4)->Caption(), "2");
    EXPECT_EQ(w.CWGraph1->Axes(1).MajorDivisions(), 13);
    EXPECT_EQ(w.Label3(3)->Caption(), "2");
    EXPECT_EQ(w.CWGraph1->Axes(3).MajorDivisions(), 30);
    EXPECT_EQ(w.Label3(2)->Caption(), "2");
    EXPECT_EQ(w.Label3(1)->Caption(), "0");  // a time-axis colour of 0 is the bright style
    // The menus pick up these codes only when set 1's window is shown.
    Main().MW_Dis_Click(1);
    QApplication::processEvents();
    EXPECT_TRUE(Main().Menu("MVL_Thick").Checked());
    EXPECT_TRUE(Main().Menu("MX_Dense2").Checked());
    EXPECT_TRUE(Main().Menu("MV_Style_1").Checked());
}

TEST_F(ShellTest, WindowTextsByModelAndTag) {
    const LangTable& L = Lang;
    FilePath(1) = "/DATA/ZONE.CSV";
    ModelName(1) = "QUL4400";
    SetGraphCaption(1);
    GraphWindowFace& g1 = *frmObject(1);
    // The graph caption is GraphText(11) followed by the bracketed path, and labels 1 to 9 take
    // GraphText(12) to GraphText(20).
    EXPECT_EQ(g1.Caption(), L.GraphText(11) + "[/DATA/ZONE.CSV]");
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(g1.Label(i)->Caption(), L.GraphText(11 + i));
    EXPECT_EQ(g1.Label4(0)->Caption(), L.FileinfoText(2) + " : " + g1.Caption());

    FilePath(2) = "/DATA/ALL.CSV";
    ModelName(2) = "QUL4500";
    // For QUL4500 with a blank tag, labels are prefixed by channel number, for example "CH 3" on
    // label 9.
    ChannelTag(2) = "";
    SetGraphCaption(2);
    SetDigitalCaption(2);
    GraphWindowFace& g2 = *frmObject(2);
    EXPECT_EQ(g2.Label(1)->Caption(), "CH 1 " + L.GraphText(4));
    EXPECT_EQ(g2.Label(9)->Caption(), "CH 3 " + L.GraphText(6));
    fpSpread& heads = *frmDigital(2)->fpSpread1;
    EXPECT_EQ(heads.GetText(1, 0), L.DigitalText(5));
    EXPECT_EQ(heads.GetText(2, 0), " " + L.DigitalText(6));  // a blank tag leaves a leading blank
    EXPECT_EQ(frmDigital(2)->Caption(), L.DigitalText(21) + "[/DATA/ALL.CSV]");

    ModelName(2) = "QUL4100";
    // For QUL4100 with tag CH2, the tag replaces the channel prefix.
    ChannelTag(2) = "CH2";
    SetGraphCaption(2);
    EXPECT_EQ(g2.Label(1)->Caption(), "CH2 " + L.GraphText(4));
    EXPECT_EQ(g2.Label(3)->Caption(), "CH2 " + L.GraphText(6));

    ModelName(2) = "QUL4100-R7";
    SetGraphCaption(2);
    SetDigitalCaption(2);
    // For the R7 variant, the table caption equals the graph caption and label 4 takes
    // GraphText(22).
    EXPECT_EQ(frmDigital(2)->Caption(), g2.Caption());
    EXPECT_EQ(g2.Label(4)->Caption(), L.GraphText(22));
}

TEST_F(ShellTest, TableWindowLayoutsByModel) {
    struct Case {
        const char* model;
        bool all;
        int cols;
    } cases[] = {{"QUL4100", false, 4},     {"QUL220", false, 7},     {"QUL4100-R7", false, 5},
                 {"QUL230", false, 7},      {"QUL4400", false, 10},   {"QUL4500", true, 4},
                 {"QUL4500-R11", true, 10}, {"QUL4500-R12", false, 4}};
    // frmNo is forced to 1 so each Load lays out set 1.
    frmNo = 1;
    for (const Case& c : cases) {
        ModelName(1) = c.model;
        AllChannels(1) = c.all;
        FilePath(1) = "/DATA/X.LOG";
        RecCount(1) = 3;
        WindowData& d = DataRec(1);
        d.Time.Redim(3);
        // Slot s, row r holds s*10+r, so slot 1 row 1 reads "11" and slot 6 row 2 reads "62".
        for (int s = 1; s <= 9; ++s) {
            TextColumn& col = SlotColumn(d, s);
            col.Redim(3);
            for (int r = 1; r <= 3; ++r) col.Append(QString::number(s * 10 + r).toStdString());
        }
        // Times are 13:00:01 to 13:00:03, and the checks expect them shown as " 1:00:03".
        for (int r = 1; r <= 3; ++r) d.Time.Set(r, MakeDateTime(2024, 3, 1, 13, 0, r));
        // Unload then Load rebuilds the grid for the current model; column 1 holds the time and
        // column 2 holds slot 1.
        frmDigital(1)->Unload();
        frmDigital(1)->Load();
        fpSpread& grid = *frmDigital(1)->fpSpread1;
        EXPECT_EQ(grid.MaxCols(), c.cols) << c.model;
        EXPECT_EQ(grid.MaxRows(), 3) << c.model;
        EXPECT_EQ(grid.GetText(2, 1), "11") << c.model;
        EXPECT_TRUE(grid.GetText(1, 3).startsWith("2024-03-01 ")) << c.model;
        EXPECT_TRUE(grid.GetText(1, 3).endsWith(" 1:00:03")) << c.model;
        EXPECT_TRUE(grid.ReadOnly());
    }
    // Layout Z keeps the fourth value from MV2.
    ModelName(1) = "QUL4100-R7";
    // This model lays out five columns, and column 5 of row 2 must read "62", slot 6's value.
    frmDigital(1)->Unload();
    frmDigital(1)->Load();
    EXPECT_EQ(frmDigital(1)->fpSpread1->GetText(5, 2), "62");
}
