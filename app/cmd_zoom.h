#pragma once

namespace tv {

// Arms the rubber-band zoom of the current set's graph.
void MV_ZoomIn_Click();
// Returns the current set's graph to the range of one zoom earlier.
void MV_ZoomOut_Click();
void RegisterZoomCommands();

}  // namespace tv
