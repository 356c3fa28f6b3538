/*
 * Defines the viewer's shared variables and gives them their start sizes. A file-static object
 * calls ResetSharedState during static initialisation, so the per-set arrays already span 1..3
 * before any code of the program runs. SlotColumn maps a value slot number to its WindowData
 * member; the const overload reuses the non-const one.
 */
#include "modDefine.h"

namespace tv {

MainWindowFace* MDIForm1 = nullptr;
VbArray<GraphWindowFace*> frmObject;
VbArray<TableWindowFace*> frmDigital;
int16_t frmNo = 0;

VbArray<QString> FilePath, ModelName, ChannelTag, PrintComment;
VbArray<bool> AllChannels, WinUsed;
VbArray<int32_t> RecCount, ZoomSpan;
VbArray<DateTime> TimeFirst, TimeLast, TotalSpan;
VbArray<int16_t> ZoomCount;
VbArray<WindowData> DataRec;
VbArray<VbArray<double>> ZoomMin, ZoomMax;
VbArray<VbArray<bool>> LegendChecked;

QString AppPath;
bool ProcessOK = false;
VbArray<DateTime> RelTime;
LangTable Lang;

int16_t PlotWidth = 0;
VbArray<VbColor> PlotColor;
VbColor XAxisColor = 0, Y1AxisColor = 0, Y2AxisColor = 0, FrameColor = 0;
VbArray<double> YRange;
int16_t YGridMode = 0, XGridMode = 0;
VbArray<int16_t> PrintInfo;
QString LangCode;

namespace {
// Sizes a per-set array to index 1..kSets.
template <class T>
void Sets(VbArray<T>& a) {
    a.Redim(1, kSets);
}
// Outer index 1..kSets, and each inner array 1..upper: for example, ZoomMin(k)(1..20).
template <class T>
void Sets2(VbArray<VbArray<T>>& a, int upper) {
    a.Redim(1, kSets);
    for (auto& inner : a) inner.Redim(1, upper);
}
// The shared state starts sized, as its declarations are.
struct StartValues {
    // Runs during this file's static initialisation.
    StartValues() { ResetSharedState(); }
} startValues;
}  // namespace

void ResetSharedState() {
    frmObject.Redim(1, kSets);
    frmDigital.Redim(1, kSets);
    frmNo = 0;
    Sets(FilePath);
    Sets(ModelName);
    Sets(ChannelTag);
    Sets(AllChannels);
    Sets(PrintComment);
    Sets(RecCount);
    Sets(TimeFirst);
    Sets(TimeLast);
    Sets(WinUsed);
    Sets(ZoomCount);
    Sets(ZoomSpan);
    Sets(TotalSpan);
    Sets(DataRec);
    Sets2(ZoomMin, kZoomLevels);
    Sets2(ZoomMax, kZoomLevels);
    Sets2(LegendChecked, 11);
    AppPath.clear();
    ProcessOK = false;
    // RelTime is emptied, not sized.
    RelTime.Erase();
    Lang = LangTable{};
    PlotWidth = 0;
    PlotColor.Redim(1, 9);
    XAxisColor = Y1AxisColor = Y2AxisColor = FrameColor = 0;
    // YRange is the one array here indexed from 0: 0..1.
    YRange.Redim(0, 1);
    YGridMode = XGridMode = 0;
    PrintInfo.Redim(1, 5);
    LangCode.clear();
}

// Slot order is not the member order: slot 1 is PV1, although SP1 is declared first. A slot
// outside 1..9 fails.
TextColumn& SlotColumn(WindowData& d, int slot) {
    switch (slot) {
        case 1:
            return d.PV1;
        case 2:
            return d.SP1;
        case 3:
            return d.MV1;
        case 4:
            return d.PV2;
        case 5:
            return d.SP2;
        case 6:
            return d.MV2;
        case 7:
            return d.PV3;
        case 8:
            return d.SP3;
        case 9:
            return d.MV3;
    }
    Fail("Subscript out of range");
}

// The const_cast only selects the member; nothing is written through it.
const TextColumn& SlotColumn(const WindowData& d, int slot) {
    return SlotColumn(const_cast<WindowData&>(d), slot);
}

}  // namespace tv
