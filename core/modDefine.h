#pragma once
// The viewer's shared state: every variable that more than one window or module needs,
// declared once and living for the whole run. Per-set arrays are indexed by the window set
// number 1..3.
#include <QString>
#include <cstdint>

#include "column.h"
#include "datetime.h"
#include "faces.h"
#include "vbarray.h"

namespace tv {

constexpr int kSets = 3;
constexpr int kZoomLevels = 20;

// The loaded data of one window set, in declaration order. Values are display texts.
struct WindowData {
    TimeColumn Time;
    TextColumn SP1, PV1, MV1, SP2, PV2, MV2, PV3, SP3, MV3;
};

// The column of value slot k (1..9): PV1, SP1, MV1, PV2, SP2, MV2, PV3, SP3, MV3.
TextColumn& SlotColumn(WindowData& d, int slot);
const TextColumn& SlotColumn(const WindowData& d, int slot);

struct LangTable {
    VbArray<QString> DigitalText{1, 23};
    VbArray<QString> FindText{1, 14};
    VbArray<QString> GraphText{1, 26};
    VbArray<QString> GraphSetText{1, 19};
    VbArray<QString> ProcessText{1, 5};
    VbArray<QString> DialogText{1, 2};
    VbArray<QString> FileinfoText{1, 8};
    VbArray<QString> MDIFormText{1, 44};
};

// The main window, once it is loaded.
extern MainWindowFace* MDIForm1;

// Window references and the current set.
extern VbArray<GraphWindowFace*> frmObject;
extern VbArray<TableWindowFace*> frmDigital;
extern int16_t frmNo;

// Per-set arrays.
extern VbArray<QString> FilePath;
extern VbArray<QString> ModelName;
extern VbArray<QString> ChannelTag;
extern VbArray<bool> AllChannels;
extern VbArray<QString> PrintComment;
extern VbArray<int32_t> RecCount;
extern VbArray<DateTime> TimeFirst;
extern VbArray<DateTime> TimeLast;
extern VbArray<bool> WinUsed;
extern VbArray<int16_t> ZoomCount;
extern VbArray<int32_t> ZoomSpan;
extern VbArray<DateTime> TotalSpan;
extern VbArray<WindowData> DataRec;

// Two-dimensional per-set arrays: (set, level) and (set, legend item).
// A zoom level keeps the axis ends as they were, seconds with their fractions, so that the level
// shows again the very ticks it showed.
extern VbArray<VbArray<double>> ZoomMin;  // ZoomMin(k)(level)
extern VbArray<VbArray<double>> ZoomMax;
extern VbArray<VbArray<bool>> LegendChecked;  // LegendChecked(k)(item 1..11)

// Other shared values.
extern QString AppPath;  // program folder with a trailing separator
extern bool ProcessOK;
extern VbArray<DateTime> RelTime;
extern LangTable Lang;

// Settings held in memory.
extern int16_t PlotWidth;
extern VbArray<VbColor> PlotColor;  // 1..9
extern VbColor XAxisColor, Y1AxisColor, Y2AxisColor, FrameColor;
extern VbArray<double> YRange;  // 0..1
extern int16_t YGridMode, XGridMode;
extern VbArray<int16_t> PrintInfo;  // 1..5
extern QString LangCode;

// Puts every shared variable back to its start value (program start; tests).
void ResetSharedState();

}  // namespace tv
