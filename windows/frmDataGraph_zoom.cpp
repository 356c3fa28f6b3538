// Zoom stack and time scroller of the graph window.
#include "frmDataGraph_zoom.h"

#include <array>

#include "cwgraph.h"
#include "cwslide.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_view.h"
#include "modDefine.h"
#include "modSub.h"
#include "numtext.h"

namespace tv {

// One width per window, zero at start and kept between calls, at index k - 1.
double& VisibleWidth(int k) {
    static std::array<double, kSets> widths{};
    if (k < 1 || k > kSets) Fail("Subscript out of range");
    return widths[static_cast<size_t>(k - 1)];
}

void SetScrollerValue(GraphWindowFace& w, double value) {
    auto* graph = dynamic_cast<frmDataGraph_1*>(&w);
    if (!graph) {
        w.CWSlide7->SetValue(value);
        return;
    }
    // The earlier flag is restored, also when SetValue throws, so nested calls keep the outer
    // state.
    const bool before = graph->slideByProgram;
    graph->slideByProgram = true;
    try {
        w.CWSlide7->SetValue(value);
    } catch (...) {
        graph->slideByProgram = before;
        throw;
    }
    graph->slideByProgram = before;
}

void SetUpScroller(GraphWindowFace& w, int k, int n) {
    const CWAxis& axis = w.CWGraph1->Axes(1);
    // Only the caption "1" counts as absolute time here.
    const bool absolute = frmObject(n)->Label3(0)->Caption() == "1";
    ScrollerSetup s;
    if (absolute) {
        const WindowData& d = DataRec(k);
        // The window ends at the time of record RecCount(n) of DataRec(k).
        s = AbsoluteScroller(axis.Minimum(), axis.Maximum(), d.Time(RecCount(n)));
        ZoomSpan(n) = ToInt32(s.width);
    } else {
        s = RelativeScroller(axis.Minimum(), axis.Maximum(), TotalSpan(n));
        VisibleWidth(k) = s.width;
    }
    // Setting the value through SetScrollerValue keeps the change handler from moving the axis.
    SetScrollerValue(w, s.value);
    if (s.visible) w.CWSlide7->Axis().SetMaximum(s.maximum);
    w.CWSlide7->setVisible(s.visible);
}

void frmDataGraph_1::CWGraph1_ZoomFinished() {
    try {
        CursorToolOff(k_);
        RangeToolOff(k_);
        CWSlide7->setVisible(true);
        const int n = frmNo;
        GraphWindowFace* current = frmObject(n);
        current->SetMousePointer(0);
        current->CWGraph1->SetTrackMode(1);
        // When the stack is full, the push records nothing, but the scroller is still set up for
        // the new range.
        PushZoom(ZoomCount(n), ZoomMin(n), ZoomMax(n), CWGraph1->Axes(1).Minimum(),
                 CWGraph1->Axes(1).Maximum());
        SetUpScroller(*this, k_, n);
    } catch (const std::exception&) {
        // Ends at the failing step; what was done stays.
    }
}

void frmDataGraph_1::CWSlide7_ValueChanged(int, double value) {
    // Moves made by the program are ignored.
    if (slideByProgram) return;
    try {
        const int n = frmNo;
        const bool relative = frmObject(n)->Label3(0)->Caption() == "0";
        // The axis becomes [value, value + width]: a value of 100 with a width of 60 shows
        // 100..160.
        const double width = relative ? VisibleWidth(k_) : static_cast<double>(ZoomSpan(n));
        CWGraph1->Axes(1).SetMinMax(value, value + width);
    } catch (const std::exception&) {
    }
}

}  // namespace tv
