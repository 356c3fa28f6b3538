// Minimum and maximum of every value between the range cursors.
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <cmath>

#include "cwgraph.h"
#include "fpspread.h"
#include "frmDataGraph_1.h"
#include "frmDataGraph_view.h"
#include "modDefine.h"
#include "modeltable.h"
#include "msgbox.h"
#include "numtext.h"

namespace tv {
namespace {

struct Extremes {
    bool any = false;
    float min = 0, max = 0;
};

// The extremes of the numbers of records first..last; texts without a number are skipped.
Extremes ExtremesOf(const TextColumn& column, int64_t first, int64_t last) {
    Extremes e;
    last = std::min(last, column.UBound());
    for (int64_t r = std::max<int64_t>(first, 1); r <= last; ++r) {
        const float x = column.Value(r);
        if (!std::isfinite(x)) continue;
        if (!e.any) {
            e = {true, x, x};
            continue;
        }
        if (x > e.max) e.max = x;
        if (x < e.min) e.min = x;
    }
    return e;
}

}  // namespace

void frmDataGraph_1::Command2_Click() {
    if (k_ == kMergeSet) return;  // the channel-merge window's button calculates nothing
    try {
        const int n = k_;
        const int64_t p4 = CWGraph1->Cursors(4).PointIndex();
        const int64_t p5 = CWGraph1->Cursors(5).PointIndex();
        if (p4 >= p5) {
            fpSpread1->setVisible(false);
            MsgBox(Lang.GraphText(25), "Error", MsgIcon::None, this);
            return;
        }
        fpSpread1->setVisible(true);
        fpSpread1->SetMaxCols(2);  // minimum, maximum
        // Both result columns share the narrow legend's width.
        fpSpread1->View()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        fpSpread1->SetClip("\t" + Lang.DigitalText(3) + "\t" + Lang.DigitalText(4) + "\t");

        const bool all = AllChannelsOf(n);
        const auto layout = ValueLayout(ModelName(n), ChannelTag(n), all, ValueNames::Plain);
        const std::vector<ValueRow> rows = layout ? *layout : std::vector<ValueRow>{};
        QString names;
        for (const ValueRow& row : rows) names += "\r" + row.name;
        fpSpread1->SetMaxRows(static_cast<int64_t>(rows.size()));
        fpSpread1->SetClip(names);
        // Every result is written afresh, so none of an earlier calculation stays.
        for (const ValueRow& row : rows) {
            fpSpread1->SetText(1, row.item, QString());
            fpSpread1->SetText(2, row.item, QString());
        }

        const unsigned sized = SlotsSizedByLoad(FilePath(n), ModelName(n), all);
        const WindowData& d = DataRec(n);
        const int64_t last = std::min<int64_t>(p5, RecCount(n));
        for (const ValueRow& row : rows) {
            // A column the file's load did not size holds another file's values.
            if (!SlotSized(sized, row.slot)) continue;
            const Extremes e = ExtremesOf(SlotColumn(d, row.slot), p4, last);
            if (!e.any) continue;
            fpSpread1->SetText(1, row.item, FormatNumber(e.min, "###0.0#"));
            fpSpread1->SetText(2, row.item, FormatNumber(e.max, "###0.0#"));
        }
    } catch (const std::exception&) {
        // Ends at the failing step; what was written stays.
    }
}

}  // namespace tv
