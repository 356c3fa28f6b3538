/*
 * Builds and runs the graph window shared by window sets 1 and 2. The constructor lays out the
 * graph, scroller, legend, busy box, hidden view-state labels and print picture at design pixels,
 * and lists them in controls_ for the proportional layout. Load restores the design state, runs
 * Form_Load to apply plot widths, colours, axis colours and grid divisions from the settings, then
 * rescales. Unload runs Form_Unload, restores the design and hides the frame. Form_Activate makes
 * the set current and mirrors the Label3 view-state codes into the main window's menus through
 * Label3_Change. Closing the frame unloads the window but keeps the object.
 */
#include "frmDataGraph_1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "cwgraph.h"
#include "cwslide.h"
#include "fpspread.h"
#include "mdichild.h"
#include "modDefine.h"
#include "modSub.h"

namespace tv {
namespace {

constexpr VbColor kDarkBack = 0x404040;
constexpr VbColor kBrightBack = 0xE0E0E0;
constexpr VbColor kButtonFace = static_cast<VbColor>(0x8000000F);

// Auto-fill is switched on alongside the Window palette role, because a plain QWidget does not
// paint its palette background without it.
void SetBack(QWidget* w, VbColor c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(c));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

// The set number k_ is stored first, because ClassName builds the object name from it. The frame
// is added last, after BuildControls has sized the window to 925 by 640.
frmDataGraph_1::frmDataGraph_1(int number, QMdiArea* area) : k_(number), area_(area) {
    setObjectName(ClassName());
    setWindowTitle("그래프 보기");
    BuildControls();
    sub_ = AddDataChild(area_, this, layout_.ReferencePixels());
}

frmDataGraph_1::~frmDataGraph_1() = default;

// Every control gets a fixed geometry in a 925 by 640 window. The proportional layout walks
// controls_, so a control added here must also be listed there to be scaled.
void frmDataGraph_1::BuildControls() {
    SetBack(this, kDarkBack);
    CWGraph1 = new CWGraph(this);
    CWGraph1->setObjectName("CWGraph1");
    CWGraph1->setGeometry(0, 0, 745, 520);
    // Axis 1 carries date-time labels and axis 2 a fixed 0 to 100 percent range. Axis 3's range is
    // set at each load from YRange.
    CWGraph1->Axes(1).SetFormatString("mm/dd hh:nn:ss");
    CWGraph1->Axes(2).SetCaption("(%)");
    CWGraph1->Axes(2).SetMinMax(0, 100);
    CWGraph1->Axes(3).SetCaption("(Temp)");
    CWGraph1->Cursors(1).SetColor(0x00FFFF);

    CWSlide7 = new CWSlide(this);
    CWSlide7->setObjectName("CWSlide7");
    CWSlide7->setGeometry(0, 522, 745, 24);
    CWSlide7->Axis().SetFormatString("mm/dd hh:nn:ss");
    CWSlide7->setVisible(false);

    // The information lines end well above the window's bottom: the controls scale with the
    // frame's outer size, whose title bar does not, so a small frame has less room below.
    for (int i = 0; i <= 2; ++i) {
        auto* l = new VbLabel(this, i);
        l->setObjectName(QString("Label4(%1)").arg(i));
        // Three information lines at 21-pixel steps: tops 550, 571 and 592.
        l->setGeometry(6, 550 + 21 * i, 740, 20);
        Label4.Set(i, l);
    }

    Command1 = new QPushButton("Exit", this);
    Command1->setObjectName("Command1");
    Command1->setGeometry(760, 600, 100, 28);
    Command1->setVisible(false);

    auto* legend = new QFrame(this);
    legend->setObjectName("Show_Legend");
    legend->setGeometry(750, 0, 175, 612);
    Show_Legend = legend;
    auto* title = new VbLabel(legend, 0);
    title->setObjectName("Label(0)");
    title->setGeometry(8, 6, 160, 20);
    title->setText("< 범례표시 >");
    Label.Set(0, title);

    auto frame = [&](const char* name, int y, int h) {
        auto* f = new QFrame(legend);
        f->setObjectName(name);
        f->setGeometry(4, y, 167, h);
        return f;
    };
    auto item = [&](QWidget* parent, int i, int y) {
        auto* icon = new VbLabel(parent, i);
        icon->setObjectName(QString("Image1(%1)").arg(i));
        icon->setGeometry(4, y + 3, 18, 18);
        icon->setScaledContents(true);
        Image1.Set(i, icon);
        auto* text = new VbLabel(parent, i);
        text->setObjectName(QString("Label(%1)").arg(i));
        text->setGeometry(26, y + 2, 140, 20);
        Label.Set(i, text);
        connect(icon, &VbLabel::Click, this, [this](int n) { Image1_Click(n); });
        connect(text, &VbLabel::Click, this, [this](int n) { Label_Click(n); });
    };
    // Items 1 to 9 sit 24 pixels apart in a frame 216 high, so item 9 is at y 192. Item 10 has its
    // own hidden frame. Item 11 shares the hidden third frame with Command2, the range labels and
    // the small grid.
    Show_Legend_1 = frame("Show_Legend_1", 30, 9 * 24);
    for (int i = 1; i <= 9; ++i) item(Show_Legend_1, i, (i - 1) * 24);
    Show_Legend_2 = frame("Show_Legend_2", 252, 26);
    item(Show_Legend_2, 10, 0);
    Show_Legend_2->setVisible(false);
    Show_Legend_3 = frame("Show_Legend_3", 282, 326);
    item(Show_Legend_3, 11, 0);
    Command2 = new QPushButton("연산", Show_Legend_3);
    Command2->setObjectName("Command2");
    Command2->setGeometry(26, 28, 100, 26);
    Command2->setVisible(false);
    // Only Label1 indexes 2 and 3 exist, at y 58 and 80.
    for (int j = 2; j <= 3; ++j) {
        auto* l = new VbLabel(Show_Legend_3, j);
        l->setObjectName(QString("Label1(%1)").arg(j));
        l->setGeometry(4, 58 + 22 * (j - 2), 160, 20);
        l->setText("범위1.");
        l->setVisible(false);
        Label1.Set(j, l);
    }
    fpSpread1 = new fpSpread(Show_Legend_3);
    fpSpread1->setObjectName("fpSpread1");
    fpSpread1->setGeometry(2, 104, 163, 218);
    fpSpread1->SetReadOnly(true);
    fpSpread1->setVisible(false);
    Show_Legend_3->setVisible(false);
    // Each icon load is caught on its own, so one failure still lets the remaining items get
    // theirs.
    for (int i = 1; i <= 11; ++i) {
        try {
            LoadLegendIcon(Image1(i), "Checked.ico");
        } catch (const RuntimeError&) {
            // A missing icon leaves the item without a picture.
        }
    }

    auto* busy = new QFrame(this);
    busy->setObjectName("Frame1");
    busy->setFrameShape(QFrame::Box);
    busy->setGeometry(180, 240, 400, 56);
    SetBack(busy, 0xFFFFFF);
    Frame1 = busy;
    Label6 = new VbLabel(busy, 0);
    Label6->setObjectName("Label6");
    Label6->setGeometry(10, 10, 380, 36);
    // The word is followed by 76 dots with wrapping off, so the label clips the line at its width.
    Label6->setText("변환중" + QString(76, '.'));
    Label6->setWordWrap(false);
    busy->setVisible(false);

    Frame5 = new QFrame(this);
    Frame5->setObjectName("Frame5");
    Frame5->setVisible(false);
    // Frame5 holds hidden view-state codes: 0 time axis, 1 style, 2 line width, 3 Y grid, 4 X
    // grid. Each change runs Label3_Change, which mirrors the code into the main menus.
    const char* codes[] = {"1", "", "0", "0", "0", "0"};
    const char* tips[] = {"시간축 : 절대시간", "스타일",
                          "선 : 표준",         "Y축 : 표준그리드",
                          "X축 : 표준그리드",  "4500 채널 표시(동기/비동기 표시)"};
    for (int i = 0; i <= 5; ++i) {
        auto* l = new VbLabel(Frame5, i);
        l->setObjectName(QString("Label3(%1)").arg(i));
        l->setText(codes[i]);
        l->setToolTip(tips[i]);
        Label3.Set(i, l);
        connect(l, &VbLabel::Change, this, [this](int n) { Label3_Change(n); });
    }

    auto* pic = new QLabel(this);
    pic->setObjectName("PicPrint");
    pic->setGeometry(0, 0, 925, 640);
    pic->setVisible(false);
    PicPrint = pic;

    // The key handlers take the key by reference, so setting it to zero swallows the key.
    connect(CWGraph1, &CWGraph::CursorMoved, this,
            [this](int c, double x, double y, bool t) { CWGraph1_CursorMoved(c, x, y, t); });
    connect(CWGraph1, &CWGraph::KeyPressed, this,
            [this](int16_t& key) { CWGraph1_KeyPressed(key); });
    connect(CWGraph1, &CWGraph::ZoomFinished, this, [this] { CWGraph1_ZoomFinished(); });
    connect(CWSlide7, &CWSlide::ValueChanged, this,
            [this](int p, double v) { CWSlide7_ValueChanged(p, v); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(fpSpread1, &fpSpread::KeyFilter, this,
            [this](int16_t& key) { fpSpread1_KeyFilter(key); });

    // The order here is the order the layout walks. The eleven icon and text pairs go last, and a
    // derived window appends its own controls after these.
    controls_ = {CWGraph1,    CWSlide7,  Label4(0),     Label4(1),     Label4(2),     Command1,
                 Show_Legend, Label(0),  Show_Legend_1, Show_Legend_2, Show_Legend_3, Command2,
                 Label1(2),   Label1(3), fpSpread1,     Frame1,        Label6,        PicPrint};
    for (int i = 1; i <= 11; ++i) {
        controls_.push_back(Image1(i));
        controls_.push_back(Label(i));
    }
    resize(925, 640);
}

std::vector<QWidget*> frmDataGraph_1::Controls() const {
    return controls_;
}

void frmDataGraph_1::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

// Code 11 shows the wait cursor and 9 the horizontal arrows; any other code falls back to the
// inherited cursor.
void frmDataGraph_1::SetMousePointer(int pointer) {
    if (pointer == 11)
        setCursor(Qt::WaitCursor);
    else if (pointer == 9)  // zoom armed: the west-east arrows
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

void frmDataGraph_1::SetBackColor(VbColor c) {
    SetBack(this, c);
}

// loaded_ is set before Form_Load, so handlers that fire during the set-up see a loaded window.
// inLoad_ makes a nested call return at once.
void frmDataGraph_1::Load() {
    if (loaded_ || inLoad_) return;
    inLoad_ = true;
    loaded_ = true;
    StartFromDesign(this, design_);
    Form_Load();
    // A frame shown again keeps its size, so no resize comes to scale the design geometry.
    layout_.ResizeControls();
    inLoad_ = false;
}

// When ShowDataChild reports false, the widget is shown on its own and activated here.
void frmDataGraph_1::Show() {
    Load();
    if (!ShowDataChild(area_, sub_)) {
        show();
        Form_Activate();
    }
}

// inUnload_ covers Form_Unload so an activation arriving meanwhile returns early. loaded_ is
// cleared only afterwards, so Form_Unload still runs with the window counted as loaded.
void frmDataGraph_1::Unload() {
    if (!loaded_ || inUnload_) return;
    inUnload_ = true;
    Form_Unload();
    inUnload_ = false;
    loaded_ = false;
    // The controls let go of the file's points and texts at once; the next load starts
    // from the design again, whatever was written into them meanwhile.
    design_.Restore();
    HideDataChild(sub_);
}

// Only a window without a frame runs Form_Activate from its own activation event.
bool frmDataGraph_1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !sub_) Form_Activate();
    return QWidget::event(e);
}

// Ignoring the close event and returning true keeps the frame from closing, so it is only hidden.
bool frmDataGraph_1::eventFilter(QObject* watched, QEvent* e) {
    if (IsFrameClose(watched, e, sub_)) {
        // Closing unloads the window; the window object stays for its next load.
        Unload();
        HideDataChild(sub_);
        e->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// Form_Resize waits for a load, because the sizes the layout scales from are saved in Form_Load.
void frmDataGraph_1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (loaded_) Form_Resize();
}

void frmDataGraph_1::closeEvent(QCloseEvent* e) {
    // Closing unloads the window; the window object stays for its next load.
    Unload();
    e->accept();
}

void frmDataGraph_1::Form_Load() {
    try {
        // Design sizes are saved before any other set-up step, so a failure later still leaves the
        // layout usable.
        layout_.SaveSizes(this, controls_);
        CWGraph1->Axes(3).SetMinimum(YRange(0));
        CWGraph1->Axes(3).SetMaximum(YRange(1));
        for (int i = 1; i <= 9; ++i) {
            CWGraph1->Plots(i).SetLineWidth(PlotWidth);
            CWGraph1->Plots(i).SetLineColor(PlotColor(i));
            Label(i)->SetForeColor(PlotColor(i));
        }
        // Every load is a fresh set-up: a plot hidden through the legend before is shown again.
        for (int i = 1; i <= 9; ++i) {
            LegendChecked(k_)(i) = true;
            CWGraph1->Plots(i).SetVisible(true);
        }
        // Items 10 and 11, the cursor and range tools, start each load unchecked.
        LegendChecked(k_)(10) = false;
        LegendChecked(k_)(11) = false;
        // The line-width code is one less than PlotWidth. A width of 1 gives "0", which checks
        // MVL_Normal.
        Label3(2)->SetCaption(QString::number(PlotWidth - 1));
        CWGraph1->Axes(1).SetLabelsColor(XAxisColor);
        CWGraph1->Axes(1).SetMajorTickColor(CWGraph1->Axes(1).LabelsColor());
        CWGraph1->Axes(3).SetLabelsColor(Y1AxisColor);
        CWGraph1->Axes(3).SetCaptionColor(Y1AxisColor);
        CWGraph1->Axes(3).SetMajorTickColor(CWGraph1->Axes(3).LabelsColor());
        CWGraph1->Axes(2).SetLabelsColor(Y2AxisColor);
        CWGraph1->Axes(2).SetCaptionColor(Y2AxisColor);
        CWGraph1->Axes(2).SetMajorTickColor(CWGraph1->Axes(2).LabelsColor());
        ApplyStyleSettings();
        // Grid modes map to index 0, 1 or 2: mode 0 gives 10 Y and 5 X divisions, mode 5 gives 20
        // and 10, and mode 10 gives 30 and 13. Any other mode yields -1 and leaves both the axis
        // and its code unchanged. For example, YGridMode 5 writes "1" into Label3(3) and sets 20
        // divisions.
        const int yDivisions[] = {10, 20, 30};
        const int xDivisions[] = {5, 10, 13};
        auto grid = [](int16_t mode) {
            return mode == 0 ? 0 : mode == 5 ? 1 : mode == 10 ? 2 : -1;
        };
        if (const int y = grid(YGridMode); y >= 0) {
            Label3(3)->SetCaption(QString::number(y));
            CWGraph1->Axes(3).SetMajorDivisions(yDivisions[y]);
            CWGraph1->Axes(3).SetMinorGrid(false);
        }
        if (const int x = grid(XGridMode); x >= 0) {
            Label3(4)->SetCaption(QString::number(x));
            CWGraph1->Axes(1).SetMajorDivisions(xDivisions[x]);
            CWGraph1->Axes(1).SetMinorGrid(false);
        }
        // Last, so that a missing icon file costs the set-up nothing else.
        for (int i = 1; i <= 9; ++i) LoadLegendIcon(Image1(i), "Checked.ico");
    } catch (const std::exception&) {
        // The load ends at the failing step; what was done stays.
    }
}

// The plot area takes the frame colour. The style is dark whenever XAxisColor is non-zero, and its
// code "1" or "0" is written to Label3(1) before the colours are applied.
void frmDataGraph_1::ApplyStyleSettings() {
    CWGraph1->SetGraphFrameColor(FrameColor);
    CWGraph1->SetPlotAreaColor(CWGraph1->GraphFrameColor());
    Label(0)->SetForeColor(CWGraph1->Axes(1).LabelsColor());
    CWSlide7->SetBackColor(CWGraph1->GraphFrameColor());
    const bool dark = XAxisColor != 0;
    Label3(1)->SetCaption(dark ? "1" : "0");
    ApplyStyleColors(dark);
    ColorToolsOn();
}

// The window and its three legend frames share one back colour. The information lines get
// kButtonFace text when dark and colour 0 otherwise.
void frmDataGraph_1::ApplyStyleColors(bool dark) {
    const VbColor back = dark ? kDarkBack : kBrightBack;
    for (QWidget* w :
         {static_cast<QWidget*>(this), Show_Legend, Show_Legend_1, Show_Legend_2, Show_Legend_3})
        SetBack(w, back);
    for (int i = 0; i <= 2; ++i) Label4(i)->SetForeColor(dark ? kButtonFace : 0);
}

void frmDataGraph_1::Form_Activate() {
    // The area may bring the window forward again while it unloads (its table window goes
    // first): a window on its way out is not in use again.
    if (inUnload_) return;
    if (!loaded_) Load();
    // The frame is maximized only when it is not maximized already.
    if (sub_ && !sub_->isMaximized()) sub_->showMaximized();
    // These steps make this set current and mark it in use before the main window switches to it.
    frmNo = static_cast<int16_t>(k_);
    WinUsed(k_) = true;
    if (MDIForm1) MDIForm1->MW_Dis_Click(k_);
    // Codes 0 to 4 are mirrored again, since another set may have changed the menus meanwhile;
    // code 5 has no menu.
    for (int i = 0; i <= 4; ++i) Label3_Change(i);
    // Print preview ends only for a set that holds a file.
    if (!FilePath(k_).isEmpty()) EndPrintPreview();
}

// When status panel 1 is not "1" and either this window or the main window is not maximized, print
// preview ends through Command1_Click.
void frmDataGraph_1::Form_Resize() {
    layout_.ResizeControls();
    if (MDIForm1 && MDIForm1->StatusPanel1() != "1" &&
        (!(sub_ ? sub_->isMaximized() : isMaximized()) || !MDIForm1->IsMaximized()))
        Command1_Click();
}

void frmDataGraph_1::Form_Unload() {
    try {
        WinUsed(k_) = false;
        // Menus and tool buttons 2 to 13 are disabled only once neither set 1 nor set 2 is in use.
        if (!WinUsed(1) && !WinUsed(2) && MDIForm1) {
            for (const char* m :
                 {"MF_FileInfo", "MF_Excel", "MF_Preview", "MF_SnippingTool", "MF_Print"})
                MDIForm1->Menu(m).SetEnabled(false);
            for (int b = 2; b <= 13; ++b) MDIForm1->ToolButton(b).SetEnabled(false);
            for (const char* m :
                 {"M_TimeAxis", "M_View", "M_YGrid", "M_XGrid", "M_Window", "M_DisplaySet"})
                MDIForm1->Menu(m).SetEnabled(false);
        }
        // The set's table window unloads with it, and the cleared path marks the set as holding no
        // file.
        if (frmDigital(k_)) frmDigital(k_)->Unload();
        FilePath(k_) = "";
    } catch (const std::exception&) {
    }
}

void frmDataGraph_1::Command1_Click() {
    EndPrintPreview();
}

void frmDataGraph_1::fpSpread1_KeyFilter(int16_t& key) {
    key = 0;
}

// Codes 0 and 1 must parse as numbers: zero checks the first item and any other value checks the
// second. Codes 2 to 4 accept only "0", "1" or "2" and check just that item of three; for example,
// "2" at index 3 checks MY_Dense2. Any other text leaves the menus untouched.
void frmDataGraph_1::Label3_Change(int index) {
    if (!MDIForm1) return;
    try {
        const QString code = Label3(index)->Caption();
        // Only the item at position on is checked; every other item in the list is unchecked.
        auto only = [](std::initializer_list<const char*> items, int on) {
            int i = 0;
            for (const char* name : items) MDIForm1->Menu(name).SetChecked(i++ == on);
        };
        bool numeric = false;
        const double value = code.trimmed().toDouble(&numeric);
        switch (index) {
            case 0:
                if (!numeric) return;
                MDIForm1->Menu("MT_RelaTime").SetChecked(value == 0);
                MDIForm1->Menu("MT_AbsTime").SetChecked(value != 0);
                break;
            case 1:
                if (!numeric) return;
                MDIForm1->Menu("MV_Style_1").SetChecked(value == 0);
                MDIForm1->Menu("MV_Style_2").SetChecked(value != 0);
                break;
            case 2:
            case 3:
            case 4: {
                if (code != "0" && code != "1" && code != "2") return;
                const int on = code.toInt();
                if (index == 2) only({"MVL_Normal", "MVL_Middle", "MVL_Thick"}, on);
                if (index == 3) only({"MY_standard", "MY_Dense1", "MY_Dense2"}, on);
                if (index == 4) only({"MX_Standard", "MX_Dense1", "MX_Dense2"}, on);
                break;
            }
            default:
                break;
        }
    } catch (const std::exception&) {
    }
}

}  // namespace tv
