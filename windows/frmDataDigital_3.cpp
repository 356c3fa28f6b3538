/*
 * Shows the combined set as three label-and-grid pairs side by side, each grid with time, PV, SP
 * and MV columns. The constructor builds the pairs at design positions, clears the grids to empty
 * columns and a fixed row count, and joins the window to the MDI area. Form_Load takes each label
 * caption from the matching label of the graph window of set 3 when that window exists, sets the
 * grid headings, and locks the grids. Activation, through the MDI signal or a direct Show, marks
 * set 3 as the active window.
 */
#include "frmDataDigital_3.h"

#include <QEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

#include "fpspread.h"
#include "mdichild.h"
#include "modDefine.h"

namespace tv {
namespace {

QRect Twips(int left, int top, int width, int height) {
    // Rounds to the nearest pixel for the non-negative design values.
    auto px = [](int t) { return static_cast<int>(t / kTwipsPerPixel + 0.5f); };
    return QRect(px(left), px(top), px(width), px(height));
}

// Empty rows a grid shows before a combine fills it.
constexpr int kDesignRows = 20;

}  // namespace

frmDataDigital_3::frmDataDigital_3(QMdiArea* area) : area_(area) {
    setObjectName(ClassName());
    setWindowTitle("CH ALL");
    // Index i picks the design left edges and widths of pair i; the label of pair 0 starts at 0
    // while its grid starts at 120.
    const int lefts[] = {0, 4680, 9240};
    const int labelWidths[] = {4335, 4215, 4215};
    const int gridLefts[] = {120, 4680, 9240};
    for (int i = 0; i <= 2; ++i) {
        auto* label = new VbLabel(this, i);
        label->setObjectName(QString("Label1(%1)").arg(i));
        label->setGeometry(Twips(lefts[i], 120, labelWidths[i], 375));
        Label1.Set(i, label);
        auto* grid = new fpSpread(this);
        grid->setObjectName(QString("fpSpread1(%1)").arg(i));
        grid->setGeometry(Twips(gridLefts[i], 600, 4500, 8895));
        // Time, PV, SP and MV fit beside each other at every size, the time whole.
        grid->SetColumnsFollowFont(true);
        fpSpread1.Set(i, grid);
        connect(grid, &fpSpread::KeyFilter, this,
                [this, i](int16_t& key) { fpSpread1_KeyFilter(i, key); });
        connect(grid, &fpSpread::NoOpEvent, this, [this, i] { fpSpread1_NoOpEvent(i); });
        // Label then grid for each index; this order is the one SaveSizes records and
        // ResizeControls scales.
        controls_.push_back(label);
        controls_.push_back(grid);
    }
    // The face's single-grid member points at the first grid, so callers that know only one grid
    // reach pair 0.
    TableWindowFace::fpSpread1 = fpSpread1(0);
    EmptyGrids();
    resize(925, 640);
    sub_ = AddDataChild(area_, this, layout_.ReferencePixels());
    // Activation is tracked only when the window became an MDI child; the filter ignores other
    // subwindows and hidden ones.
    if (sub_) {
        connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* s) {
            if (s && s == sub_ && s->isVisible()) Form_Activate();
        });
    }
}

void frmDataDigital_3::EmptyGrids() {
    for (int i = 0; i <= 2; ++i) {
        fpSpread* grid = fpSpread1(i);
        grid->SetReadOnly(false);
        // New empty time and text columns replace whatever a combine left, then the shape is reset
        // to four columns and kDesignRows rows.
        grid->SetArray(1, 1, TimeColumn());
        for (int c = 2; c <= 4; ++c) grid->SetArray(c, 1, TextColumn());
        grid->SetMaxCols(4);
        grid->SetMaxRows(kDesignRows);
    }
}

void frmDataDigital_3::Load() {
    if (loaded_) return;
    loaded_ = true;
    StartFromDesign(this, design_);
    Form_Load();
}

void frmDataDigital_3::Show() {
    Load();
    if (!ShowDataChild(area_, sub_)) {
        show();
        // Without an MDI subwindow no activation signal arrives, so activation is run directly.
        Form_Activate();
    }
}

void frmDataDigital_3::Unload() {
    if (!loaded_) return;
    loaded_ = false;
    // The grids let go of the combine's columns; the next load starts empty.
    design_.Restore();
    HideDataChild(sub_);
}

bool frmDataDigital_3::eventFilter(QObject* watched, QEvent* e) {
    if (IsFrameClose(watched, e, sub_)) {
        Form_QueryUnload();
        e->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmDataDigital_3::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (loaded_) Form_Resize();
}

void frmDataDigital_3::Form_Load() {
    layout_.SaveSizes(this, controls_);
    setWindowTitle(Lang.DigitalText(21) + "[" + FilePath(3) + "]");
    GraphWindowFace* merge = frmObject(3);
    for (int i = 0; i <= 2; ++i) {
        // Pair i gets the caption of label i of set 3's graph window, or an empty caption when
        // that window or label is missing.
        Label1(i)->SetCaption(merge && merge->Label4.Has(i) ? merge->Label4(i)->Caption()
                                                            : QString());
        fpSpread1(i)->SetClip("\tTIME\tPV\tSP\tMV");
        fpSpread1(i)->SetReadOnly(true);
    }
    // Runs the layout once after SaveSizes, as no resize event may follow a reload.
    Form_Resize();  // a window shown again keeps its frame's size: scale the design to it
}

void frmDataDigital_3::Form_Activate() {
    // Always set 3, the only set this window shows.
    frmNo = 3;
}

void frmDataDigital_3::Form_QueryUnload() {
    HideDataChild(sub_);
    Unload();
}

void frmDataDigital_3::Form_Resize() {
    layout_.ResizeControls();
}

}  // namespace tv
