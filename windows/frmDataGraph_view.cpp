/*
 * Works out the graph window's view values without touching any control. It rounds axis positions
 * to whole seconds, picks range-cursor insets from the visible span, and keeps a per-set zoom
 * stack in 1-based arrays whose top index is the count. It also computes the scroller range for
 * absolute and relative time and builds the value layouts per model. PushZoom raises the count and
 * then stores at the new top. PopZoom drops the top level and returns the one beneath it, or the
 * whole range when one level is left.
 */
#include "frmDataGraph_view.h"

#include <cmath>

#include "modDefine.h"
#include "modeltable.h"
#include "timepattern.h"

namespace tv {

// llround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int64_t WholeSeconds(double x) {
    return std::llround(x);
}

int64_t RangeInset(int64_t span) {
    struct Row {
        int64_t upTo, inset;
    };
    // The first row whose upTo is at least the span wins: a span of 700 s skips 180 and 600 and
    // gets 300 s from the 3600 row.
    static constexpr Row kRows[] = {{180, 20},     {600, 60},     {3600, 300},      {10800, 3000},
                                    {21600, 3600}, {43200, 7200}, {86400, 5 * 3600}};
    if (span >= 0)
        for (const Row& r : kRows)
            if (span <= r.upTo) return r.inset;
    // Negative spans and spans over 86400 s both fall through to 11 hours.
    return 11 * 3600;
}

QString RangeLabelTime(double x, bool absolute) {
    // Relative positions are elapsed time, shown like the axis: 26 h 5 min is 26:05:00.
    return PatternTimeText(x, absolute ? "yyyy-mm-dd hh:nn:ss" : "hhhh:nn:ss");
}

QString CursorTimeCaption(int k, int64_t r) {
    // Valid records run 1..RecCount(k).
    if (r < 1 || r > RecCount(k)) Fail("Subscript out of range");
    return "  " + GeneralDateText(DataRec(k).Time(r));
}

bool PushZoom(int16_t& count, VbArray<double>& mins, VbArray<double>& maxs, double min,
              double max) {
    // The count starts at 0, so the first push fills slot 1 and slot kZoomLevels is the last one
    // filled.
    if (count >= kZoomLevels) return false;
    ++count;
    mins(count) = min;
    maxs(count) = max;
    return true;
}

ZoomOutStep PopZoom(int16_t& count, VbArray<double>& mins, VbArray<double>& maxs) {
    ZoomOutStep step;
    // With one level left, slot 1 is cleared and the caller shows the whole range; a count of 0
    // returns Nothing and changes nothing.
    if (count == 1) {
        step.kind = ZoomOutStep::Whole;
        mins(1) = 0;
        maxs(1) = 0;
        count = 0;
    } else if (count > 1) {
        // The top level is the view being left: from count 3 the count drops to 2 and
        // mins(2)/maxs(2) are returned.
        --count;
        step.kind = ZoomOutStep::Level;
        step.min = mins(count);
        step.max = maxs(count);
    }
    return step;
}

ScrollerSetup AbsoluteScroller(double axisMin, double axisMax, DateTime lastRecord) {
    ScrollerSetup s;
    // Each end is rounded before subtracting: 10.4..70.6 gives 71 - 10 = 61.
    s.width = static_cast<double>(WholeSeconds(axisMax) - WholeSeconds(axisMin));
    s.value = axisMin;
    s.visible = axisMax < static_cast<double>(lastRecord);
    // The window reaches the last record exactly when its left edge is at the maximum.
    s.maximum = static_cast<double>(lastRecord) - s.width;
    return s;
}

ScrollerSetup RelativeScroller(double axisMin, double axisMax, DateTime totalSpan) {
    ScrollerSetup s;
    s.width = axisMax - axisMin;
    s.value = axisMin;
    s.visible = axisMax < static_cast<double>(totalSpan);
    s.maximum = static_cast<double>(totalSpan) - s.width;
    return s;
}

std::optional<std::vector<ValueRow>> ValueLayout(const QString& model, const QString& tag,
                                                 bool allChannels, ValueNames names) {
    const bool prefixed = names == ValueNames::Prefixed;
    std::vector<ValueRow> rows;
    auto add = [&](const QString& prefix, int key, int slot) {
        // Items are numbered 1, 2, ... in the order they are added.
        const int item = static_cast<int>(rows.size()) + 1;
        rows.push_back({item, (prefixed ? prefix : QString()) + Lang.GraphText(key), slot});
    };
    auto byTag = [&] {
        if (!tag.isEmpty()) {
            // A tag gives three values in slots 1..3; without one, two channels fill slots 1..6,
            // with CH 2's second value in slot 5.
            for (int j = 0; j < 3; ++j) add(tag + " ", 4 + j, 1 + j);
            return;
        }
        for (int ch = 1; ch <= 2; ++ch)
            for (int j = 0; j < 3; ++j) add(QString("CH %1 ").arg(ch), 4 + j, 3 * (ch - 1) + 1 + j);
    };
    const ModelInfo& m = ModelInfoOf(model);
    if (m.graph == GraphLayout::Keys) {
        // The slots the values fill: the four-value variant's fourth value is held in MV2.
        int j = 1;
        for (int key : m.graphKeys)
            if (key != 0) add({}, key, SlotOfValue(model, j++));
    } else if (m.graph == GraphLayout::Channels) {
        if (m.legendChannels == 3 && allChannels) {
            for (int ch = 1; ch <= 3; ++ch)
                for (int j = 0; j < 3; ++j)
                    add(QString("CH %1 ").arg(ch), 4 + j, 3 * (ch - 1) + 1 + j);
        } else {
            byTag();
        }
    } else {
        return std::nullopt;
    }
    return rows;
}

unsigned SlotsSizedByLoad(const QString& path, const QString& model, bool allChannels) {
    // The extension is the last four characters, compared case-insensitively.
    const QString kind = path.right(4).toUpper();
    // Bit masks for slots 1..3, 1..6 and 1..9.
    constexpr unsigned kOne = 0x7, kTwo = 0x3F, kThree = 0x1FF;
    if (kind == ".DAT") return kTwo;
    if (kind != ".CSV") return kThree;  // the LOG reader sizes every column
    const int sized = CsvSizedSlots(model, allChannels);
    // For example, 7 sized slots give kTwo.
    return sized >= 9 ? kThree : sized >= 6 ? kTwo : kOne;
}

}  // namespace tv
