#pragma once
// The first pass over the input: every line checked and counted (and in the day split every date
// read), in parallel over stretches of the file, and from that the plan of the pieces: which
// stretches of the input each piece copies.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "file_io.h"
#include "text_form.h"

namespace ostrand {

struct Tuning {
    int threads = 0;                  // 0: as many as the machine has, at most 8
    size_t block_bytes = 64u << 10;   // grain of the row counts kept for finding piece starts
    size_t stretch_bytes = 2u << 20;  // share of the first pass a thread takes at a time
    size_t read_bytes = 256u << 10;   // read buffer of each thread
    size_t max_runs = 1u << 16;       // stretches of one day kept for the day split's plan
    uint64_t copy_bytes = 4u << 20;   // share of a clean piece a thread copies at a time
    int ThreadCount(uint64_t bytes) const;
};

// What a long task reports while the calling thread waits for it.
struct Feedback {
    std::function<void(uint64_t done, uint64_t total)> progress;
    std::function<void()> idle;  // at least every few tens of milliseconds
};

// A stretch of the input that goes into a piece. A clean stretch holds only lines that end with
// CR LF and are not blank, and is copied as it stands; the others are written line by line.
struct Segment {
    uint64_t begin;
    uint64_t end;
    bool clean;
};

struct PiecePlan {
    int number;
    uint64_t rows;
    std::vector<Segment> segments;
};

struct ScanInput {
    const InputFile& input;
    const TextEncoding& encoding;
    uint64_t data_start;  // the first line after the header lines
    int header_count;     // lines before data_start, for the line numbers of failures
    Tuning tuning;
};

struct RowPlan {
    uint64_t rows = 0;              // data rows: non-blank lines after the header lines
    std::vector<PiecePlan> pieces;  // empty when the rows fit in one piece
};

// Checks the whole input and cuts it into pieces of rows_per_piece data rows.
RowPlan PlanRowSplit(const ScanInput& in, uint64_t rows_per_piece, const Feedback& feedback);

struct DayPlan {
    uint64_t rows = 0;
    int64_t first_day = 0;          // the day of the earliest row
    int64_t day_count = 0;          // whole days from its midnight to the midnight after the latest
    std::vector<PiecePlan> pieces;  // empty when no split is needed or when scattered (below)
    // Rows too scattered in time for a plan of stretches: they are routed one by one.
    bool scattered = false;
    uint64_t first_row_offset = 0;
    int64_t first_row_day = 0;
};

// Checks the whole input and every row's date; plans pieces of days_per_piece days, numbered by
// their range of days from the earliest row's day.
DayPlan PlanDaySplit(const ScanInput& in, int days_per_piece, const Feedback& feedback);

// Runs body(0) .. body(tasks - 1) on up to `workers` threads, each taking the next task when done
// with one; the caller waits, calling on_wait at least every 50 ms and whenever a body calls the
// waker it is given.
void RunTasks(size_t workers, size_t tasks,
              const std::function<void(size_t, const std::function<void()>&)>& body,
              const std::function<void()>& on_wait);

}  // namespace ostrand
