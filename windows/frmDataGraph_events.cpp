// Legend of the graph window: value items, the value-cursor tool and the range tool.
#include <QPushButton>

#include "cwgraph.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_view.h"
#include "modDefine.h"
#include "modSub.h"
#include "numtext.h"

namespace tv {
namespace {

constexpr VbColor kGrey = 0xC0C0C0;
constexpr VbColor kToolDark = static_cast<VbColor>(0x8000000F);  // the button face
constexpr VbColor kToolBright = 0x404040;

// The colour of a tool switched on: it stands out from the legend of the window's style.
VbColor ToolColor(GraphWindowFace& w) {
    return LeadingNumber(w.Label3(1)->Caption()) != 0 ? kToolDark : kToolBright;
}

// Legend item 10 or 11, the range labels, the cursors and their captions in the tool colour.
void ColorTool(GraphWindowFace& w, int item) {
    const VbColor tool = ToolColor(w);
    w.Label(item)->SetForeColor(tool);
    w.Label1(2)->SetForeColor(tool);
    w.Label1(3)->SetForeColor(tool);
    for (int c = 1; c <= 3; ++c) w.CWGraph1->Cursors(c).SetColor(tool);
    for (int a = 1; a <= 3; ++a) w.CWGraph1->Annotations(a).SetCaptionColor(tool);
}

bool Absolute(GraphWindowFace& w) {
    return LeadingNumber(w.Label3(0)->Caption()) != 0;
}

void ValueCursorToolClick(GraphWindowFace& w) {
    const int k = w.Number();
    RangeToolOff(k);
    CWCursor& cursor = w.CWGraph1->Cursors(1);
    if (cursor.Visible()) {
        CursorToolOff(k);
        return;
    }
    cursor.SetVisible(true);
    w.CWGraph1->SetTrackMode(2);
    const CWAxis& axis = w.CWGraph1->Axes(1);
    const double centre = (axis.Minimum() + axis.Maximum()) / 2;
    cursor.SetXPosition(centre);
    LegendChecked(k)(10) = true;
    CWAnnotation& time = w.CWGraph1->Annotations(1);
    time.SetCaptionPosition(centre);
    time.SetCaption(CursorTimeCaption(k, cursor.PointIndex()));
    time.SetVisible(true);
}

void RangeToolClick(GraphWindowFace& w) {
    const int k = w.Number();
    CursorToolOff(k);
    if (w.CWGraph1->Cursors(2).Visible()) {
        RangeToolOff(k);
        return;
    }
    w.CWGraph1->Cursors(1).SetVisible(false);
    CWCursor& start = w.CWGraph1->Cursors(2);
    CWCursor& end = w.CWGraph1->Cursors(3);
    start.SetVisible(true);
    end.SetVisible(true);
    const CWAxis& axis = w.CWGraph1->Axes(1);
    const int64_t span = WholeSeconds(axis.Maximum()) - WholeSeconds(axis.Minimum());
    const double inset = static_cast<double>(RangeInset(span));
    start.SetXPosition(axis.Minimum() + inset);
    end.SetXPosition(axis.Maximum() - inset);
    w.CWGraph1->Cursors(4).SetXPosition(start.XPosition());
    w.CWGraph1->Cursors(5).SetXPosition(end.XPosition());
    w.CWGraph1->SetTrackMode(2);
    LegendChecked(k)(11) = true;
    const bool absolute = Absolute(w);
    w.Label1(2)->setVisible(true);
    w.Label1(3)->setVisible(true);
    w.Label1(2)->SetCaption("1." + RangeLabelTime(start.XPosition(), absolute));
    w.Label1(3)->SetCaption("2." + RangeLabelTime(end.XPosition(), absolute));
    w.Command2->setVisible(true);
    // Until the user drags them, the range cursors stand at the height that centres both labels
    // on the value axis, whatever its scale; the labels are placed as a drag places them.
    const CWAxis& values = w.CWGraph1->Axes(3);
    const double height = (values.Minimum() + values.Maximum()) / 2 - kRangeLabelLift / 2;
    for (int j = 2; j <= 3; ++j) {
        CWCursor& cursor = w.CWGraph1->Cursors(j);
        cursor.SetPosition(cursor.XPosition(), height);
        CWAnnotation& a = w.CWGraph1->Annotations(j);
        a.SetCaptionPosition(cursor.XPosition(), RangeLabelHeight(j, cursor.YPosition()));
        a.SetCaption("  " + w.Label1(j)->Caption() + "  ");
        a.SetVisible(true);
    }
}

}  // namespace

void frmDataGraph_1::Image1_Click(int index) {
    try {
        const int i = index;
        const bool was = LegendChecked(k_)(i);
        if (was) {
            LoadLegendIcon(Image1(i), "Unchecked.ico");
            Label(i)->SetForeColor(kGrey);
        } else {
            LoadLegendIcon(Image1(i), "Checked.ico");
            if (i <= 9) {
                Label(i)->SetForeColor(PlotColor(i));
            } else {
                ColorTool(*this, i);
            }
        }
        if (i <= 9) {
            CWGraph1->Plots(i).SetVisible(!was);
            LegendChecked(k_)(i) = !was;
        } else if (i == 10) {
            ValueCursorToolClick(*this);
            // The values shown belong to the record whose time annotation 1 shows, not to the
            // record read out last.
            if (CWGraph1->Cursors(1).Visible())
                ReadOutValueCursor(CWGraph1->Cursors(1).YPosition());
        } else {
            RangeToolClick(*this);
        }
    } catch (const std::exception&) {
        // Ends at the failing step; what was done stays.
    }
}

void frmDataGraph_1::ColorToolsOn() {
    for (int i = 10; i <= 11; ++i)
        if (LegendChecked(k_)(i)) ColorTool(*this, i);
}

void frmDataGraph_1::Label_Click(int index) {
    if (index != 0) Image1_Click(index);
}

void frmDataGraph_1::CWGraph1_KeyPressed(int16_t& keyCode) {
    if (keyCode == 27) SetMousePointer(0);
}

}  // namespace tv
