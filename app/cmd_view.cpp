// The view commands and the tool bar's own commands. Each acts on the graph window of the
// current set, except the language commands, which re-text the whole viewer.
#include "cmd_view.h"

#include <QPalette>
#include <QWidget>

#include "MDIForm1.h"
#include "captions.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "error.h"
#include "frmDataFind.h"
#include "frmDataGraph_1.h"
#include "language.h"
#include "modDefine.h"
#include "modSub.h"
#include "msgbox.h"
#include "settings.h"
#include "shell.h"

namespace tv {
namespace {

struct Style {
    const char* code;
    VbColor frame;  // graph frame and plot area
    VbColor text;   // time axis, information lines, legend title
    VbColor back;   // window, legend frames, scroller
};
constexpr Style kBright{"0", 0xE0E0E0, 0x000000, 0xE0E0E0};
constexpr Style kDark{"1", 0x303030, 0xFFFFFF, 0x404040};

// Major divisions and settings value of the grid codes 0, 1, 2.
constexpr int kYDivisions[] = {10, 20, 30};
constexpr int kXDivisions[] = {5, 10, 13};
constexpr const char* kGridSetting[] = {"0", "5", "10"};

GraphWindowFace& CurrentGraph() {
    GraphWindowFace* w = frmObject(frmNo);
    if (!w) Fail("Object variable not set");
    return *w;
}

void SetBack(QWidget* w, VbColor c) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(c));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void ApplyStyle(const Style& s) {
    const int n = frmNo;
    GraphWindowFace& w = CurrentGraph();
    CursorToolOff(n);
    RangeToolOff(n);
    w.Label3(1)->SetCaption(s.code);
    CWGraph& g = *w.CWGraph1;
    g.SetGraphFrameColor(s.frame);
    g.SetPlotAreaColor(g.GraphFrameColor());
    for (int i = 0; i <= 2; ++i) w.Label4(i)->SetForeColor(s.text);
    g.Axes(1).SetLabelsColor(s.text);
    g.Axes(1).SetMajorTickColor(s.text);
    w.Label(0)->SetForeColor(s.text);
    for (QWidget* frame : {w.Show_Legend, w.Show_Legend_1, w.Show_Legend_2, w.Show_Legend_3})
        SetBack(frame, s.back);
    w.CWSlide7->SetBackColor(s.back);
    SetBack(w.Window(), s.back);
    WriteSetting("Color", "TIME_Color", QString::number(g.Axes(1).LabelsColor()));
    WriteSetting("Color", "Frame_Color", QString::number(g.GraphFrameColor()));
    // Memory follows the file: the display settings then show and apply the colours in force,
    // and a window loaded later starts in this style, as the next start does.
    XAxisColor = g.Axes(1).LabelsColor();
    FrameColor = g.GraphFrameColor();
}

void ApplyLineWidth(int code) {
    GraphWindowFace& w = CurrentGraph();
    w.Label3(2)->SetCaption(QString::number(code));
    for (int k = 1; k <= 9; ++k) w.CWGraph1->Plots(k).SetLineWidth(code + 1);
    WriteSetting("Line", "Plots_Width", QString::number(code + 1));
}

void ApplyGrid(bool yAxis, int code) {
    GraphWindowFace& w = CurrentGraph();
    w.Label3(yAxis ? 3 : 4)->SetCaption(QString::number(code));
    CWAxis& axis = w.CWGraph1->Axes(yAxis ? 3 : 1);
    axis.SetMajorDivisions(yAxis ? kYDivisions[code] : kXDivisions[code]);
    axis.SetMinorGrid(false);
    WriteSetting("Line", yAxis ? "Y_Grid" : "X_Grid", kGridSetting[code]);
}

void ChooseLanguage(MainForm& main, const QString& code) {
    LangCode = code;
    WriteSetting("Language", "Language", LangCode);
    main.Menu("MV_Language_KOR").SetChecked(code == "KOR");
    main.Menu("MV_Language_ENG").SetChecked(code == "ENG");
    main.Menu("MV_Language_CHR").SetChecked(code == "CHR");
    LoadLanguage();
    main.ApplyMenuLanguage();
    SetGraphCaption(1);
    SetGraphCaption(2);
    SetDigitalCaption(1);
    SetDigitalCaption(2);
}

// Tool button 6: the test is on the frame colour, so any frame but the bright one turns bright.
void Tool_Style_Click() {
    if (CurrentGraph().CWGraph1->GraphFrameColor() == kBright.frame)
        MV_Style_2_Click();
    else
        MV_Style_1_Click();
}

void Tool_Graph_Click() {
    GraphWindowFace& w = CurrentGraph();
    w.Show();
    w.Window()->setFocus();
}

void Tool_Table_Click() {
    TableWindowFace* t = frmDigital(frmNo);
    if (!t) Fail("Object variable not set");
    t->Show();
    t->Window()->setFocus();
}

// Tool button 9: the whole file on the time axis; the Y axes and the recorded levels stay.
void Tool_Whole_Click() {
    const int n = frmNo;
    GraphWindowFace& w = CurrentGraph();
    w.CWSlide7->setVisible(false);
    ZoomCount(n) = 0;
    if (w.Label3(0)->Caption() == "0")
        w.CWGraph1->Axes(1).SetMinMax(0, static_cast<double>(TotalSpan(n)));
    else
        w.CWGraph1->Axes(1).SetMinMax(static_cast<double>(TimeFirst(n)),
                                      static_cast<double>(TimeLast(n)));
}

// Tool button 14: the merge window takes over; only the file menu and the splitter stay.
void Tool_Merge_Click(MainForm& main) {
    for (int b = 1; b <= 14; ++b) main.ToolButton(b).SetEnabled(false);
    for (const char* m : {"M_TimeAxis", "M_View", "M_YGrid", "M_XGrid", "M_Window", "M_DisplaySet"})
        main.Menu(m).SetEnabled(false);
    main.SetStatusPanel1("1");
    if (GraphWindowFace* merge = frmObject(3)) merge->Show();
}

// Tool button 15: the splitter beside the viewer, not waited for; a failure reports nothing.
void Tool_Splitter_Click() {
#ifdef Q_OS_WIN
    ShellStartProgram(AppPath + "Ostrand.exe");
#else
    ShellStartProgram(AppPath + "Ostrand");
#endif
}

}  // namespace

VbColor StyleFrameColor(bool dark) {
    return dark ? kDark.frame : kBright.frame;
}

void MV_Style_1_Click() {
    ApplyStyle(kBright);
}
void MV_Style_2_Click() {
    ApplyStyle(kDark);
}

void MVL_Normal_Click() {
    ApplyLineWidth(0);
}
void MVL_Middle_Click() {
    ApplyLineWidth(1);
}
void MVL_Thick_Click() {
    ApplyLineWidth(2);
}

void MY_standard_Click() {
    ApplyGrid(true, 0);
}
void MY_Dense1_Click() {
    ApplyGrid(true, 1);
}
void MY_Dense2_Click() {
    ApplyGrid(true, 2);
}
void MX_Standard_Click() {
    ApplyGrid(false, 0);
}
void MX_Dense1_Click() {
    ApplyGrid(false, 1);
}
void MX_Dense2_Click() {
    ApplyGrid(false, 2);
}

void MV_Language_KOR_Click(MainForm& main) {
    ChooseLanguage(main, "KOR");
}
void MV_Language_ENG_Click(MainForm& main) {
    ChooseLanguage(main, "ENG");
}
void MV_Language_CHR_Click(MainForm& main) {
    ChooseLanguage(main, "CHR");
}

void MT_DataFind_Click(MainForm& main) {
    if (CurrentGraph().Label3(0)->Caption() == "1")
        ShowDataFind();
    else
        MsgBox(Lang.FindText(13), "Error", MsgIcon::None, main.Window());
}

void RegisterViewCommands() {
    const std::pair<const char*, void (*)()> plain[] = {
        {"MV_Style_1", MV_Style_1_Click},   {"MV_Style_2", MV_Style_2_Click},
        {"MVL_Normal", MVL_Normal_Click},   {"MVL_Middle", MVL_Middle_Click},
        {"MVL_Thick", MVL_Thick_Click},     {"MY_standard", MY_standard_Click},
        {"MY_Dense1", MY_Dense1_Click},     {"MY_Dense2", MY_Dense2_Click},
        {"MX_Standard", MX_Standard_Click}, {"MX_Dense1", MX_Dense1_Click},
        {"MX_Dense2", MX_Dense2_Click},     {"Tool_Style", Tool_Style_Click},
        {"Tool_Graph", Tool_Graph_Click},   {"Tool_Table", Tool_Table_Click},
        {"Tool_Whole", Tool_Whole_Click},   {"Tool_Splitter", Tool_Splitter_Click},
    };
    for (const auto& [name, fn] : plain)
        MainForm::RegisterCommand(name, [fn = fn](MainForm&) { fn(); });
    const std::pair<const char*, void (*)(MainForm&)> withMain[] = {
        {"MV_Language_KOR", MV_Language_KOR_Click}, {"MV_Language_ENG", MV_Language_ENG_Click},
        {"MV_Language_CHR", MV_Language_CHR_Click}, {"MT_DataFind", MT_DataFind_Click},
        {"Tool_Merge", Tool_Merge_Click},
    };
    for (const auto& [name, fn] : withMain) MainForm::RegisterCommand(name, fn);
}

}  // namespace tv
