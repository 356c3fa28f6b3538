#pragma once
// The time scroller of a graph window, shared by the zoom handler and the zoom-out command.
#include "faces.h"

namespace tv {

// The width of the zoomed window in relative time, per graph window 1..3.
double& VisibleWidth(int k);

// Sets up the scroller of graph window w (window number k, zoom state of set n) for the range
// its time axis shows now, in the time mode of set n: its value, its maximum, whether it shows,
// and the window width it moves (ZoomSpan(n) or VisibleWidth(k)). Fails without records.
void SetUpScroller(GraphWindowFace& w, int k, int n);

// Moves the scroller as the program: its change handler leaves the time axis alone.
void SetScrollerValue(GraphWindowFace& w, double value);

}  // namespace tv
