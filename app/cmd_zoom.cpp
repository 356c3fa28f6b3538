// Zoom in and zoom out of the current set's graph.
#include "cmd_zoom.h"

#include "MDIForm1.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "error.h"
#include "frmDataGraph_view.h"
#include "frmDataGraph_zoom.h"
#include "log.h"
#include "modDefine.h"

namespace tv {

// Only the graph's track mode and the window's mouse pointer change here; no axis range is touched
// until the user drags on the graph. Fails with "Object variable not set" when the current set has
// no graph window.
void MV_ZoomIn_Click() {
    GraphWindowFace* w = frmObject(frmNo);
    if (!w) Fail("Object variable not set");
    w->CWGraph1->SetTrackMode(7);
    w->SetMousePointer(9);
}

// Both value axes go back to the stored scale and to 0..100 before the time axis is handled, so
// every zoom-out step also undoes any zoom of the value axes.
void MV_ZoomOut_Click() {
    try {
        const int n = frmNo;
        GraphWindowFace* w = frmObject(n);
        if (!w) Fail("Object variable not set");
        CWGraph& g = *w->CWGraph1;
        g.Axes(3).SetMinimum(YRange(0));
        g.Axes(3).SetMaximum(YRange(1));
        g.Axes(2).SetMinimum(0);
        g.Axes(2).SetMaximum(100);
        // PopZoom decides from the set's zoom history. Whole restores the full time span, and
        // Level restores the stored min and max of the earlier zoom. Any other kind leaves the
        // time axis as it is.
        const ZoomOutStep step = PopZoom(ZoomCount(n), ZoomMin(n), ZoomMax(n));
        if (step.kind == ZoomOutStep::Whole) {
            // A caption of "1" means the axis shows times from the first to the last record;
            // otherwise it runs from 0 over the file's total span.
            if (w->Label3(0)->Caption() == "1")
                g.Axes(1).SetMinMax(static_cast<double>(TimeFirst(n)),
                                    static_cast<double>(TimeLast(n)));
            else
                g.Axes(1).SetMinMax(0, static_cast<double>(TotalSpan(n)));
            // The slider is hidden once the whole span is shown.
            w->CWSlide7->setVisible(false);
        } else if (step.kind == ZoomOutStep::Level) {
            g.Axes(1).SetMinMax(step.min, step.max);
            // The scroller moves the window of the level shown now, not of the deeper one.
            SetUpScroller(*w, n, n);
        }
    } catch (const std::exception& e) {
        // A failure is logged with the command's name and swallowed, so the axes keep whatever was
        // set before it.
        WriteLog(QString::fromUtf8(e.what()) + "MDIFORM1.MV_ZoomOut");
    }
}

void RegisterZoomCommands() {
    MainForm::RegisterCommand("MV_ZoomIn", [](MainForm&) { MV_ZoomIn_Click(); });
    MainForm::RegisterCommand("MV_ZoomOut", [](MainForm&) { MV_ZoomOut_Click(); });
}

}  // namespace tv
