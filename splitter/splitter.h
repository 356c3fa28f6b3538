#pragma once
// Splitting a CSV data file into pieces by rows or by days, without a window.
#include <string>
#include <vector>

#include "header_lines.h"
#include "split_plan.h"
#include "text_form.h"

namespace ostrand {

struct SplitJob {
    std::string input_path;
    std::string folder;
    TextEncoding encoding;
    HeaderLines header;
    Tuning tuning;
};

struct SplitResult {
    bool needed = false;      // false: the file fits in one piece and nothing was written
    std::vector<int> pieces;  // the numbers of the pieces written
};

// Detects the input's encoding and reads its header lines.
SplitJob PrepareJob(const std::string& input_path, const std::string& folder);

// Pieces of rows_per_piece data rows, numbered 1, 2, 3 in order; only the last is shorter.
SplitResult line_split(const SplitJob& job, int rows_per_piece, const Feedback& feedback = {});

// Pieces of days_per_piece days counted from the midnight before the earliest row, numbered by
// their range; a range without rows gives no piece.
SplitResult date_split(const SplitJob& job, int days_per_piece, const Feedback& feedback = {});

}  // namespace ostrand
