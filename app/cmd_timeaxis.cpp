// The time-axis commands: absolute date-time or time elapsed since the first record.
#include "cmd_timeaxis.h"

#include <functional>

#include "MDIForm1.h"
#include "csvreader.h"
#include "cwgraph.h"
#include "cwslide.h"
#include "datreader.h"
#include "error.h"
#include "frmDataGraph_view.h"
#include "frmDataGraph_zoom.h"
#include "logreader.h"
#include "modDefine.h"
#include "modSub.h"
#include "modeltable.h"
#include "numtext.h"

namespace tv {
namespace {

bool readRunning = false;

constexpr const char* kAbsolutePattern = "mm/dd hh:nn:ss";
constexpr const char* kElapsedPattern = "hhhh:nn:ss";

// The plots that get elapsed times, by the set's model (slot k drawn as plot k; the
// four-value variant draws MV2 as plot 4).
std::vector<std::pair<int, int>> RelativePlots(int k) {
    const QString& model = ModelName(k);
    int count = 3;
    if (((model == "QUL4100" || model == "QUL4200") && ChannelTag(k).isEmpty()) ||
        model == "QUL4300" || model == "QUL230" || model == "QUL220")
        count = 6;
    else if (model == "QUL4400")
        count = 9;
    else if ((model == "QUL4500" || model == "QUL4500-R11" || model == "QUL4500-R12") &&
             AllChannelsOf(k))
        count = 9;
    std::vector<std::pair<int, int>> plots;
    for (int p = 1; p <= count; ++p) plots.push_back({p, p});
    if (model == "QUL4100-R7") plots.push_back({4, 6});
    return plots;
}

}  // namespace

bool FileReadRunning() {
    return readRunning;
}
FileReadScope::FileReadScope() {
    readRunning = true;
}
FileReadScope::~FileReadScope() {
    readRunning = false;
}

void ReadSetFileAgain(int k) {
    GraphWindowFace* w = frmObject(k);
    if (!w) Fail("Object variable not set");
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
// off, the file read again, then `axis` sets the time axis and says the scroller's range. The
// mode code is written last, so a switch that fails stays in the old mode.
struct ScrollRange {
    double min, max;
};
void SwitchTimeAxis(const char* from, const char* to, const char* pattern,
                    const std::function<ScrollRange(int k, GraphWindowFace& w)>& axis) {
    if (FileReadRunning()) return;
    FileReadScope reading;
    try {
        const int k = frmNo;
        GraphWindowFace* w = frmObject(k);
        if (!w) Fail("Object variable not set");
        if (w->Label3(0)->Caption() != from) return;
        CursorToolOff(k);
        RangeToolOff(k);
        ReadSetFileAgain(k);
        if (!w->IsLoaded()) {
            // Closed while the file was read: nothing of it stays drawn in the closed window.
            w->CWGraph1->ClearData();
            return;
        }
        w->CWGraph1->Axes(1).SetFormatString(pattern);
        const ScrollRange range = axis(k, *w);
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
    SwitchTimeAxis("0", "1", kAbsolutePattern, [](int k, GraphWindowFace& w) {
        const ScrollRange whole{static_cast<double>(TimeFirst(k)),
                                static_cast<double>(TimeLast(k))};
        w.CWGraph1->Axes(1).SetMinMax(whole.min, whole.max);
        return whole;
    });
}

void MT_RelaTime_Click() {
    SwitchTimeAxis("1", "0", kElapsedPattern, [](int k, GraphWindowFace& w) {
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
        // A column this file's load did not size holds an earlier file's values: not drawn.
        const unsigned sized = SlotsSizedByLoad(FilePath(k), ModelName(k), AllChannelsOf(k));
        for (const auto& [plot, slot] : RelativePlots(k))
            if (SlotSized(sized, slot)) g.Plots(plot).PlotXvsY(relative, SlotColumn(d, slot));
        return ScrollRange{0, static_cast<double>(TotalSpan(k))};
    });
}

void RegisterTimeAxisCommands() {
    MainForm::RegisterCommand("MT_AbsTime", [](MainForm&) { MT_AbsTime_Click(); });
    MainForm::RegisterCommand("MT_RelaTime", [](MainForm&) { MT_RelaTime_Click(); });
}

}  // namespace tv
