// The time-axis commands: absolute date-time or time elapsed since the first record.
#include "cmd_timeaxis.h"

#include <QFile>
#include <functional>
#include <memory>

#include "MDIForm1.h"
#include "csvreader.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "datreader.h"
#include "error.h"
#include "fileaccess.h"
#include "frmDataGraph_view.h"
#include "frmDataGraph_zoom.h"
#include "loadguard.h"
#include "logreader.h"
#include "modDefine.h"
#include "modSub.h"
#include "modeltable.h"
#include "numtext.h"

namespace tv {
namespace {

constexpr const char* kAbsolutePattern = "mm/dd hh:nn:ss";
constexpr const char* kElapsedPattern = "hhhh:nn:ss";

// The plots that get elapsed times, by the set's model (slot k drawn as plot k; the
// four-value variant draws MV2 as plot 4).
std::vector<std::pair<int, int>> RelativePlots(int k) {
    const ElapsedPlots rule = ModelInfoOf(ModelName(k)).elapsed;
    int count = 3;
    if ((rule == ElapsedPlots::TwoChannelsByTag && ChannelTag(k).isEmpty()) ||
        rule == ElapsedPlots::Six)
        count = 6;
    else if (rule == ElapsedPlots::Nine)
        count = 9;
    else if (rule == ElapsedPlots::ThreeChannelsByAll && AllChannelsOf(k))
        count = 9;
    std::vector<std::pair<int, int>> plots;
    for (int p = 1; p <= count; ++p) plots.push_back({p, p});
    if (rule == ElapsedPlots::FourValue) plots.push_back({4, SlotOfValue(ModelName(k), 4)});
    return plots;
}

// Draws the plots that the switch moves between the two time scales against x (the record
// times or the elapsed ones), count points each. A column this file's load did not size holds
// an earlier file's values: not drawn.
void PlotAgainst(int k, GraphWindowFace& w, const TimeColumn& x, int64_t count) {
    const WindowData& d = DataRec(k);
    // A column this file's load did not size holds an earlier file's values: not drawn.
    const unsigned sized = SlotsSizedByLoad(FilePath(k), ModelName(k), AllChannelsOf(k));
    for (const auto& [plot, slot] : RelativePlots(k))
        if (SlotSized(sized, slot)) w.CWGraph1->Plots(plot).PlotXvsY(x, SlotColumn(d, slot), count);
}

// What the set shows before its file is read again. A file that can no longer be opened at all
// (moved, renamed, deleted) leaves the reader nothing to store; the set then goes on with the
// records it holds rather than with none.
struct HeldRecords {
    int32_t records = 0;
    DateTime first = 0, last = 0;
    WindowData data;  // the columns are shared: a reader that re-sizes them makes new ones
    std::shared_ptr<const void> points;  // a binary reader clears the graph before it opens
};

HeldRecords Hold(int k, const GraphWindowFace& w) {
    return {RecCount(k), TimeFirst(k), TimeLast(k), DataRec(k), w.CWGraph1->KeepPoints()};
}

bool FileGone(const QString& path) {
    QFile file(path);
    return !TryOpenForReading(file, nullptr);
}

// True when the records held were given back because the file could not be read.
bool GiveBackWhenUnread(int k, GraphWindowFace& w, const HeldRecords& held) {
    if (RecCount(k) != 0 || held.records == 0 || !FileGone(FilePath(k))) return false;
    RecCount(k) = held.records;
    TimeFirst(k) = held.first;
    TimeLast(k) = held.last;
    DataRec(k) = held.data;
    w.CWGraph1->RestorePoints(held.points);
    return true;
}

// The time-axis check marks follow the set's mode code whatever the switch did: a click checks
// or unchecks its item by itself, also when the switch does not happen.
class ModeChecks {
  public:
    explicit ModeChecks(GraphWindowFace* w) : w_(w) {}
    ~ModeChecks() {
        try {
            if (w_ && w_->IsLoaded()) w_->Label3(0)->SetCaption(w_->Label3(0)->Caption());
        } catch (const std::exception&) {
        }
    }
    ModeChecks(const ModeChecks&) = delete;
    ModeChecks& operator=(const ModeChecks&) = delete;

  private:
    GraphWindowFace* w_;
};

}  // namespace

void ReadSetFileAgain(int k) {
    GraphWindowFace* w = frmObject(k);
    if (!w) Fail("Object variable not set");
    // A set without a file has nothing to read, of any kind.
    if (FilePath(k).isEmpty()) Fail("File not found");
    const QString kind = FilePath(k).right(4).toUpper();
    if (kind == ".CSV")
        FuncReadCsvFile(*w->CWGraph1, FilePath(k));
    else if (kind == ".DAT")
        FuncReadDatFile(w->CWGraph1, FilePath(k));
    else
        FuncReadFile(w->CWGraph1, FilePath(k));
}

namespace {

// Switches set frmNo from the mode `from` ("1" absolute, "0" relative) to the other: tools
// off, the file read again, then `axis` sets the time axis and says the scroller's range; it is
// told whether the records came from memory, the file being gone. The mode code is written
// last, so a switch that fails stays in the old mode.
struct ScrollRange {
    double min, max;
};
void SwitchTimeAxis(
    const char* from, const char* to, const char* pattern,
    const std::function<ScrollRange(int k, GraphWindowFace& w, bool fromMemory)>& axis) {
    const LoadGuard reading(LoadKind::FileRead);
    if (!reading.Held()) return;
    const int k = frmNo;
    GraphWindowFace* w = frmObject(k);
    const ModeChecks checks(w);
    try {
        if (!w) Fail("Object variable not set");
        if (FilePath(k).isEmpty() || w->Label3(0)->Caption() != from) return;
        CursorToolOff(k);
        RangeToolOff(k);
        const HeldRecords held = Hold(k, *w);
        ReadSetFileAgain(k);
        if (!w->IsLoaded()) {
            // Closed while the file was read: nothing of it stays drawn in the closed window.
            w->CWGraph1->ClearData();
            return;
        }
        const bool fromMemory = GiveBackWhenUnread(k, *w, held);
        const ScrollRange range = axis(k, *w, fromMemory);
        // After the range: a switch that cannot be made leaves the axis's texts as they were.
        w->CWGraph1->Axes(1).SetFormatString(pattern);
        CWSlide& s = *w->CWSlide7;
        s.Axis().SetFormatString(pattern);
        s.Axis().SetMinMax(range.min, range.max);
        SetScrollerValue(*w, 0);
        s.setVisible(false);
        ZoomCount(k) = 0;
        w->Label3(0)->SetCaption(to);
    } catch (const std::exception&) {
        // Ends at the failing step; what was done before stays.
    }
}

}  // namespace

void MT_AbsTime_Click() {
    SwitchTimeAxis("0", "1", kAbsolutePattern, [](int k, GraphWindowFace& w, bool fromMemory) {
        const ScrollRange whole{static_cast<double>(TimeFirst(k)),
                                static_cast<double>(TimeLast(k))};
        w.CWGraph1->Axes(1).SetMinMax(whole.min, whole.max);
        // No reader drew the records at their times: the plots drawn against elapsed times
        // go back to them.
        if (fromMemory) PlotAgainst(k, w, DataRec(k).Time, RecCount(k));
        return whole;
    });
}

void MT_RelaTime_Click() {
    SwitchTimeAxis("1", "0", kElapsedPattern, [](int k, GraphWindowFace& w, bool) {
        const int64_t n = RecCount(k);
        const WindowData& d = DataRec(k);
        // The elapsed times handed to the graph, which keeps this storage while it shows them.
        TimeColumn relative;
        relative.Redim(n);  // refused for a set without records
        const DateTime first = d.Time(1);
        TotalSpan(k) = d.Time(n) - first;
        CWGraph& g = *w.CWGraph1;
        g.Axes(1).SetMinMax(0, static_cast<double>(TotalSpan(k)));
        const DateTime* times = d.Time.data();
        DateTime* out = relative.data();
        for (int64_t i = 0; i < n; ++i) out[i] = times[i] - first;
        PlotAgainst(k, w, relative, n);
        return ScrollRange{0, static_cast<double>(TotalSpan(k))};
    });
}

void RegisterTimeAxisCommands() {
    MainForm::RegisterCommand("MT_AbsTime", [](MainForm&) { MT_AbsTime_Click(); });
    MainForm::RegisterCommand("MT_RelaTime", [](MainForm&) { MT_RelaTime_Click(); });
}

}  // namespace tv
