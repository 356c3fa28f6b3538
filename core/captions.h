#pragma once

namespace tv {

// The texts of graph window n by model and language: caption, legend, information lines.
void SetGraphCaption(int n);
// The texts of table window n: caption, result frame, grid heads. A table window that is not
// loaded is left alone; it takes its texts at its own load.
void SetDigitalCaption(int n);

}  // namespace tv
