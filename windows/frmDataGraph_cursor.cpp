// Value read-out at the value cursor and the range labels of the range cursors.
#include <algorithm>

#include "codepage.h"
#include "cwgraph.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_view.h"
#include "modDefine.h"
#include "modeltable.h"
#include "numtext.h"

namespace tv {
namespace {

void ValueReadout(GraphWindowFace& w, int n, double y) {
    CWCursor& cursor = w.CWGraph1->Cursors(1);
    const int64_t r = cursor.PointIndex();
    // While a file loads, only its records stored so far are read out.
    if (r < 1 || r > RecCount(n)) Fail("Subscript out of range");
    const bool all = AllChannelsOf(n);
    const auto rows = ValueLayout(ModelName(n), ChannelTag(n), all, ValueNames::Prefixed);
    if (rows) {
        // A column this file's load did not size still holds an earlier file's values: the
        // read-out stops there rather than show them.
        const unsigned sized = SlotsSizedByLoad(FilePath(n), ModelName(n), all);
        const WindowData& d = DataRec(n);
        for (const ValueRow& row : *rows) {
            if (!SlotSized(sized, row.slot)) Fail("Subscript out of range");
            const QString value = FromSystemBytes(SlotColumn(d, row.slot).Text(r));
            w.Label(row.item)->SetCaption(row.name + " : " + value);
        }
    }
    CWAnnotation& time = w.CWGraph1->Annotations(1);
    time.SetCaption(CursorTimeCaption(n, r));
    // The time stands 20 above the point, kept within the value range so that it shows at
    // every scale; the graph turns it below a point near the top.
    const CWAxis& values = w.CWGraph1->Axes(3);
    const double height = std::max(values.Minimum(), std::min(y + 20, values.Maximum()));
    time.SetCaptionPosition(cursor.XPosition(), height);
}

void RangeUpdate(GraphWindowFace& w, int cursorIndex, double y) {
    const bool absolute = LeadingNumber(w.Label3(0)->Caption()) != 0;
    CWGraph& g = *w.CWGraph1;
    const double start = g.Cursors(2).XPosition();
    const double end = g.Cursors(3).XPosition();
    w.Label1(2)->SetCaption("1." + RangeLabelTime(start, absolute));
    w.Label1(3)->SetCaption("2." + RangeLabelTime(end, absolute));
    g.Cursors(4).SetXPosition(start);
    g.Cursors(5).SetXPosition(end);
    if (cursorIndex == 2) {
        g.Annotations(2).SetCaptionPosition(start, RangeLabelHeight(2, y));
        g.Annotations(2).SetCaption(" " + w.Label1(2)->Caption());
    } else {
        g.Annotations(3).SetCaptionPosition(end, RangeLabelHeight(3, y));
        g.Annotations(3).SetCaption(w.Label1(3)->Caption() + " ");
    }
}

}  // namespace

void frmDataGraph_1::ReadOutValueCursor(double y) {
    if (k_ == kMergeSet) return;  // the channel-merge window's cursors move without read-out
    ValueReadout(*this, k_, y);
}

void frmDataGraph_1::CWGraph1_CursorMoved(int cursorIndex, double, double y, bool) {
    if (k_ == kMergeSet) return;
    try {
        if (CWGraph1->Cursors(1).Visible())
            ReadOutValueCursor(y);
        else if (CWGraph1->Cursors(2).Visible())
            RangeUpdate(*this, cursorIndex, y);
    } catch (const std::exception&) {
        // Ends at the failing step; what was changed before stays.
    }
}

}  // namespace tv
