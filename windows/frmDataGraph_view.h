#pragma once
// The view maths of the graph window, free of any control: range-cursor insets, the zoom
// stack, the scroller range, and the value layouts by model of the read-out and the range
// statistics.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "datetime.h"
#include "vbarray.h"

namespace tv {

// The window set of the channel-merge window, which shares the graph window's handlers.
constexpr int kMergeSet = 3;

// Whole seconds of an axis position (positions are seconds on the date-time scale).
int64_t WholeSeconds(double x);

// How far inside each end of the visible time span the range cursors are placed.
int64_t RangeInset(int64_t spanSeconds);

// Range labels: the date-time in absolute time, elapsed hours:minutes:seconds in relative.
QString RangeLabelTime(double x, bool absolute);

// The height of range label j (annotation 2 or 3) beside its cursor at height y: the start
// label stands kRangeLabelLift above the end label, so the two stand apart.
constexpr double kRangeLabelLift = 20;
constexpr double RangeLabelHeight(int j, double y) {
    return j == 2 ? y + kRangeLabelLift : y;
}

// The value cursor's time annotation: two blanks and the time of record r of set k. Fails for
// r outside the set's records 1..RecCount(k), which while a file loads are those stored.
QString CursorTimeCaption(int k, int64_t r);

// The zoom stack of one set: at most kZoomLevels recorded levels.
// Records a level; false (nothing recorded) when the stack is full.
bool PushZoom(int16_t& count, VbArray<double>& mins, VbArray<double>& maxs, double min, double max);
struct ZoomOutStep {
    enum Kind { Nothing, Whole, Level } kind = Nothing;
    double min = 0, max = 0;  // for Level
};
// Pops one level: the range to show, and the stack one level shallower.
ZoomOutStep PopZoom(int16_t& count, VbArray<double>& mins, VbArray<double>& maxs);

// The scroller for a zoomed window [axisMin, axisMax]: its value (left edge), its maximum
// (the last left edge at which the window still ends inside the data) and whether it shows;
// width is the window width it moves (whole seconds in absolute time).
struct ScrollerSetup {
    double value = 0;
    double maximum = 0;
    bool visible = false;
    double width = 0;
};
ScrollerSetup AbsoluteScroller(double axisMin, double axisMax, DateTime lastRecord);
ScrollerSetup RelativeScroller(double axisMin, double axisMax, DateTime totalSpan);

// One value of a layout: legend item / result row (from 1), its name and its value slot.
struct ValueRow {
    int item;
    QString name;
    int slot;
};
enum class ValueNames { Prefixed, Plain };  // read-out names carry the channel prefix or tag
// The values of a set's model: by code, channel tag and whether the file holds all channels
// of the three-channel family (AllChannelsOf). No value for a code that has no layout.
std::optional<std::vector<ValueRow>> ValueLayout(const QString& model, const QString& tag,
                                                 bool allChannels, ValueNames names);

// The value slots whose columns the load of this file sized (bit k - 1 for slot k); columns
// outside them still hold an earlier file's values.
unsigned SlotsSizedByLoad(const QString& path, const QString& model, bool allChannels);
inline bool SlotSized(unsigned mask, int slot) {
    return (mask >> (slot - 1)) & 1u;
}

}  // namespace tv
