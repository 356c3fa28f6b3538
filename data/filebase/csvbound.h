#pragma once
// The longest line a CSV data file may hold, the same for the viewer and the splitter. Header
// only: the splitter links nothing of the viewer.
#include <cstddef>

namespace tv {

// A line longer than this, its line end included, is no data line: the viewer's readers pass
// over it, never holding it whole, and go on after it; the splitter refuses the file before it
// writes a piece.
inline constexpr size_t kLongestCsvLine = size_t{16} << 20;

}  // namespace tv
