/*
 * Makes the first pass over the input and turns it into a plan of pieces. MakeStretches cuts the
 * data into block-aligned stretches, and ScanAll runs one StretchScanner per stretch through
 * RunTasks. Each scanner checks the encoding of every line it owns. In the row split it fills the
 * shared per-block row counts and dirt flags. In the day split it records runs of same-day rows in
 * its own Stretch. PlanRowSplit then finds each piece's first row from the block counts and
 * rescans only that block, while PlanDaySplit numbers the runs by day range and groups them into
 * pieces.
 */
#include "split_plan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "date_text.h"
#include "line_cursor.h"
#include "row_fields.h"
#include "split_error.h"

namespace ostrand {

namespace {

// Day of a run opened by comment lines with no row before them in its stretch; PlanDaySplit later
// replaces it with the previous run's day.
constexpr int32_t kInheritDay = std::numeric_limits<int32_t>::min();
// Marks "none": no line number for a failure that did not come from a line, and no row seen yet
// for first_row_offset.
constexpr uint64_t kNoLine = std::numeric_limits<uint64_t>::max();

// A stretch of consecutive lines whose rows share one day. Comment lines go with the row before
// them; a run of comments at the start of a stretch of the file takes its day from the run before.
struct Run {
    uint64_t begin;
    uint64_t end;  // after its last non-blank line
    uint64_t rows;
    int64_t day;
    // Cleared once a line without CR LF joins, or a line joins after a blank line inside the run;
    // blank lines after the last line stay outside the run.
    bool clean;
};

struct Failure {
    uint64_t line = kNoLine;  // lines of the stretch before the failing one
    std::string what;
    SplitError::Kind kind = SplitError::Kind::Other;
    // Failures thrown during a scan keep line at kNoLine, so they are reported without a line
    // number.
    bool failed = false;
};

struct Stretch {
    uint64_t begin;  // lines that start in [begin, end) belong to the stretch
    uint64_t end;
    uint64_t lines = 0;
    uint64_t rows = 0;
    Failure failure;
    // Day split only.
    int64_t min_time = std::numeric_limits<int64_t>::max();
    int64_t max_time = std::numeric_limits<int64_t>::min();
    // Set by the stretch's first row only; PlanDaySplit takes it from the first stretch that has
    // any rows.
    uint64_t first_row_offset = kNoLine;
    int64_t first_row_day = 0;
    std::vector<Run> runs;
    // Set when the stretch would keep more than its share of runs; the runs are then dropped and
    // the plan falls back to routing rows one by one.
    bool runs_overflow = false;
};

// Row counts and dirt by block of the file, for finding where a piece of the row split starts.
struct BlockCounts {
    uint64_t first_block = 0;
    int shift = 16;  // blocks of 2^shift bytes
    // Rows counted by the block their line starts in, shared by all scanners; the counts make one
    // block's row index relative to that block's first line.
    std::vector<uint32_t> rows;
    // 1 when a line starting in the block is blank or lacks CR LF; one dirty block makes every
    // piece touching it unclean.
    std::vector<uint8_t> dirty;
    uint64_t Bytes() const { return uint64_t{1} << shift; }
    size_t Index(uint64_t offset) const {
        return static_cast<size_t>((offset >> shift) - first_block);
    }
};

enum class Mode { Rows, Days };

// The first line starting at or after offset (lines start only after a line end).
template <class U>
uint64_t FirstLineStart(const InputFile& input, uint64_t offset, uint64_t data_start) {
    // Stepping back one unit means a line that starts exactly at offset is found: with offset 100
    // and a LF at byte 99, the search starts at 99 and returns 100.
    if (offset <= data_start) return data_start;
    uint64_t pos = offset - U::kSize;
    char buffer_bytes[4096];
    const std::span<char> buffer(buffer_bytes);
    while (pos < input.size()) {
        const size_t got = input.ReadAt(pos, buffer.data(), buffer.size());
        // A read too short for a single unit ends the search at end of file.
        if (got < U::kSize) break;
        const char* end = buffer.data() + got / U::kSize * U::kSize;
        const char* lf = U::FindLf(buffer.data(), end);
        if (lf != end) return pos + static_cast<uint64_t>(lf - buffer.data()) + U::kSize;
        pos += static_cast<uint64_t>(end - buffer.data());
    }
    return input.size();
}

template <class U>
class StretchScanner {
  public:
    StretchScanner(const ScanInput& in, Mode mode, Stretch* s, BlockCounts* blocks, size_t max_runs)
        : in_(in), mode_(mode), s_(*s), blocks_(blocks), max_runs_(max_runs) {}

    void Scan(const std::atomic<size_t>& failed_before, size_t index) {
        // A stretch owns the lines that start inside it, so it skips the tail of a line begun
        // before s_.begin and reads past s_.end to finish its last line.
        const uint64_t start = FirstLineStart<U>(in_.input, s_.begin, in_.data_start);
        if (start >= s_.end) return;
        LineCursor<U> cursor(in_.input, start, in_.input.size(), in_.tuning.read_bytes);
        TextChecker checker(in_.encoding);
        while (cursor.Fill()) {
            // A stretch after one that failed has nothing left to report.
            if (failed_before.load(std::memory_order_relaxed) < index) return;
            const size_t held = static_cast<size_t>(cursor.end() - cursor.begin());
            // The encoding is checked once per filled buffer; lines before the bad position are
            // taken normally, and the line containing it is rejected.
            const size_t bad_at = checker.FirstBad(cursor.begin(), held);
            const char* bad = bad_at < held ? cursor.begin() + bad_at : nullptr;
            Line line;
            while (cursor.Next(&line)) {
                const uint64_t offset = cursor.OffsetOf(line.begin);
                if (offset >= s_.end) {
                    CloseRun();
                    return;
                }
                if (bad && bad < line.end) {
                    Reject(checker.Describe(cursor.begin(), held, bad_at));
                    return;
                }
                // Take returns false only after Reject, so s_.lines then counts exactly the lines
                // before the failing one.
                if (!Take(line, offset)) return;
                ++s_.lines;
            }
        }
        CloseRun();
    }

  private:
    void Reject(std::string what) {
        s_.failure.failed = true;
        s_.failure.line = s_.lines;
        s_.failure.what = std::move(what);
    }

    bool Take(const Line& line, uint64_t offset) {
        const bool blank = IsBlank<U>(line);
        if (mode_ == Mode::Rows) {
            const size_t b = blocks_->Index(offset);
            // Dirt is marked even for blank lines, since copying such a block as it stands would
            // keep the blank line.
            if (blank || !line.crlf) blocks_->dirty[b] = 1;
            if (!blank) {
                ++blocks_->rows[b];
                ++s_.rows;
            }
            return true;
        }
        // A blank line is not part of any run; it makes the run unclean only if another line joins
        // that run after it.
        if (blank) {
            blank_inside_ = true;
            return true;
        }
        const uint64_t end = cursor_end(line, offset);
        // A comment line joins the open run or opens one whose day is inherited later, and it does
        // not count as a row.
        if (StartsWithSemicolon<U>(line)) {
            if (!run_open_) OpenRun(offset, kInheritDay, 0);
            Extend(end, line.crlf);
            return true;
        }
        int64_t time;
        // The fast reader gives no text to show, so a failing row is read again by RowTime just to
        // describe it.
        if (!days_.Time(line, &time)) {
            std::string shown;
            RowTime<U>(line, &time, &shown);
            Reject("'" + shown + "' is not a date and time");
            return false;
        }
        const int64_t day = DayOf(time);
        if (s_.first_row_offset == kNoLine) {
            s_.first_row_offset = offset;
            s_.first_row_day = day;
        }
        s_.min_time = std::min(s_.min_time, time);
        s_.max_time = std::max(s_.max_time, time);
        ++s_.rows;
        // A row of another day closes the run, and an inherited-day comment run is always closed
        // by a row.
        if (!run_open_ || run_.day != day) {
            CloseRun();
            OpenRun(offset, day, 0);
        }
        ++run_.rows;
        Extend(end, line.crlf);
        return true;
    }

    static uint64_t cursor_end(const Line& line, uint64_t offset) {
        return offset + static_cast<uint64_t>(line.end - line.begin);
    }

    void OpenRun(uint64_t begin, int64_t day, uint64_t rows) {
        run_ = Run{begin, begin, rows, day, true};
        run_open_ = true;
        blank_inside_ = false;
    }

    void Extend(uint64_t end, bool crlf) {
        // blank_inside_ is reset after every joining line, so only blanks between two lines of one
        // run make it unclean.
        if (blank_inside_ || !crlf) run_.clean = false;
        blank_inside_ = false;
        run_.end = end;
    }

    void CloseRun() {
        if (!run_open_) return;
        run_open_ = false;
        if (s_.runs_overflow) return;
        // The limit is per stretch: ScanAll divides tuning.max_runs among all stretches.
        if (s_.runs.size() >= max_runs_) {
            s_.runs_overflow = true;
            s_.runs.clear();
            s_.runs.shrink_to_fit();
            return;
        }
        s_.runs.push_back(run_);
    }

    const ScanInput& in_;
    Mode mode_;
    Stretch& s_;
    BlockCounts* blocks_;
    size_t max_runs_;
    RowTimes<U> days_;
    Run run_{};
    bool run_open_ = false;
    bool blank_inside_ = false;
};

// Cuts the data of the file into stretches on block boundaries: several per thread, so that a
// thread held up by the machine leaves its share to the others.
std::vector<Stretch> MakeStretches(const ScanInput& in, int threads) {
    const uint64_t begin = in.data_start;
    const uint64_t end = in.input.size();
    const uint64_t grain = in.tuning.block_bytes;
    const uint64_t by_size = (end - begin) / std::max<uint64_t>(1, in.tuning.stretch_bytes);
    // With several threads there are between threads and 64 × threads stretches, about one per
    // stretch_bytes: 10 MiB of data, 2 MiB stretch_bytes and 4 threads give 5.
    const uint64_t count =
        threads == 1 ? 1 : std::clamp<uint64_t>(by_size, threads, uint64_t{64} * threads);
    std::vector<Stretch> stretches;
    uint64_t from = begin;
    for (uint64_t j = 1; j <= count && from < end; ++j) {
        uint64_t to = end;
        if (j < count) {
            to = begin + (end - begin) * j / count;
            // Boundaries are rounded up to the block grain: with data_start 100 and 10 MiB of
            // input, the first boundary 2097232 becomes 2162688.
            to = (to + grain - 1) / grain * grain;
        }
        to = std::min(to, end);
        // Rounding can make a boundary reach or pass the next one, and such empty stretches are
        // skipped.
        if (to <= from) continue;
        Stretch s{};
        s.begin = from;
        s.end = to;
        stretches.push_back(std::move(s));
        from = to;
    }
    return stretches;
}

// Scans all stretches; throws the failure of the earliest failing line.
void ScanAll(const ScanInput& in, Mode mode, int threads, std::vector<Stretch>* stretches,
             BlockCounts* blocks, const Feedback& feedback) {
    // Holds the smallest index of a failing stretch; the compare-exchange loop below only ever
    // lowers it.
    std::atomic<size_t> failed_at{std::numeric_limits<size_t>::max()};
    std::function<void()> idle = feedback.idle;
    if (!idle) idle = [] {};
    // The per-stretch share of the run limit, at least with one stretch.
    const size_t max_runs = in.tuning.max_runs / std::max<size_t>(1, stretches->size());
    RunTasks(
        static_cast<size_t>(threads), stretches->size(),
        [&](size_t i, const std::function<void()>&) {
            Stretch& s = (*stretches)[i];
            try {
                WithUnits(in.encoding.form, [&](auto units) {
                    StretchScanner<decltype(units)> scanner(in, mode, &s, blocks, max_runs);
                    scanner.Scan(failed_at, i);
                });
            } catch (const SplitError& e) {
                // A failure thrown outside Take carries no line number.
                s.failure = Failure{kNoLine, e.what(), e.kind(), true};
            } catch (const std::bad_alloc&) {
                s.failure = Failure{kNoLine, "out of memory", SplitError::Kind::Other, true};
            } catch (const std::exception& e) {
                s.failure = Failure{kNoLine, e.what(), SplitError::Kind::Other, true};
            }
            if (s.failure.failed) {
                size_t seen = failed_at.load();
                while (i < seen && !failed_at.compare_exchange_weak(seen, i)) {
                }
            }
        },
        idle);
    uint64_t lines_before = static_cast<uint64_t>(in.header_count);
    for (const Stretch& s : *stretches) {
        if (s.failure.failed) {
            if (s.failure.line == kNoLine) throw SplitError(s.failure.kind, s.failure.what);
            throw SplitError(s.failure.kind, "line " +
                                                 std::to_string(lines_before + s.failure.line + 1) +
                                                 ": " + s.failure.what);
        }
        lines_before += s.lines;
    }
}

ScanInput Checked(const ScanInput& in) {
    ScanInput out = in;
    // Blocks are a power of two, at least one code unit: stretches and blocks start on units.
    size_t block = in.encoding.unit();
    while (block < in.tuning.block_bytes) block *= 2;
    // The loop above rounds the block size up to a power of two times the code unit: unit 4 and
    // 100000 bytes give 131072.
    out.tuning.block_bytes = block;
    // A file that shrank below its header since the header was read cannot be scanned.
    if (in.data_start > in.input.size()) {
        Fail("the input file changed while it was split: '" + in.input.path() + "'");
    }
    return out;
}

int ThreadsFor(const ScanInput& in) {
    // A stateful encoding cannot be decoded from the middle of the file, so one thread scans it
    // all.
    if (in.encoding.stateful) return 1;
    return in.tuning.ThreadCount(in.input.size() - in.data_start);
}

// The offset where the data row of the given index (counted inside its block) starts.
template <class U>
uint64_t RowStartInBlock(const ScanInput& in, const BlockCounts& blocks, size_t block,
                         uint64_t nth) {
    // Recounts the block's non-blank lines from its first line start, the same lines whose starts
    // filled blocks.rows.
    const uint64_t block_begin = (blocks.first_block + block) << blocks.shift;
    const uint64_t start =
        FirstLineStart<U>(in.input, std::max(block_begin, in.data_start), in.data_start);
    LineCursor<U> cursor(in.input, start, in.input.size(), 64u << 10);
    uint64_t seen = 0;
    while (cursor.Fill()) {
        Line line;
        while (cursor.Next(&line)) {
            if (IsBlank<U>(line)) continue;
            if (seen++ == nth) return cursor.OffsetOf(line.begin);
        }
    }
    // Reached only when the block holds fewer rows than the first pass counted.
    Fail("the input file changed while it was split: '" + in.input.path() + "'");
}

}  // namespace

int Tuning::ThreadCount(uint64_t bytes) const {
    if (threads > 0) return threads;
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    // One thread per 4 MiB, at most 8 and at most the machine's cores: 10 MiB on 16 cores gives 2.
    const uint64_t by_size = std::max<uint64_t>(1, bytes / (4u << 20));
    return static_cast<int>(std::min<uint64_t>({8, machine, by_size}));
}

void RunTasks(size_t workers, size_t tasks,
              const std::function<void(size_t, const std::function<void()>&)>& body,
              const std::function<void()>& on_wait) {
    std::mutex mutex;
    std::condition_variable woken;
    std::atomic<size_t> next{0};
    size_t finished = 0;
    bool wake = false;
    // Handed to each body so it can make the caller run on_wait before the 50 ms are up.
    const std::function<void()> waker = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        wake = true;
        woken.notify_one();
    };
    const size_t count = std::max<size_t>(1, std::min(workers, tasks));
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (size_t w = 0; w < count; ++w) {
        auto run = [&] {
            // The shared counter gives each task index to exactly one worker.
            for (size_t i = next++; i < tasks; i = next++) body(i, waker);
            std::lock_guard<std::mutex> lock(mutex);
            ++finished;
            woken.notify_one();
        };
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            // The worker here still counts in count and raises finished, so the wait below still
            // ends.
            run();  // no thread to be had: the work is done here instead
        }
    }
    std::unique_lock<std::mutex> lock(mutex);
    while (finished < count) {
        // on_wait is called with the mutex released, so workers can report finishing or wake the
        // caller meanwhile.
        woken.wait_for(lock, std::chrono::milliseconds(50),
                       [&] { return wake || finished == count; });
        wake = false;
        lock.unlock();
        on_wait();
        lock.lock();
    }
    lock.unlock();
    for (std::thread& t : threads) t.join();
}

RowPlan PlanRowSplit(const ScanInput& raw, uint64_t rows_per_piece, const Feedback& feedback) {
    const ScanInput in = Checked(raw);
    const int threads = ThreadsFor(in);
    std::vector<Stretch> stretches = MakeStretches(in, threads);
    BlockCounts blocks;
    while (blocks.shift > 0 && blocks.Bytes() > in.tuning.block_bytes) --blocks.shift;
    while (blocks.Bytes() < in.tuning.block_bytes) ++blocks.shift;
    // The loops above make 2^shift equal block_bytes, which Checked has made a power of two.
    blocks.first_block = in.data_start >> blocks.shift;
    const uint64_t last_block = in.input.size() >> blocks.shift;
    // One entry per block from the one holding data_start to the one holding the last byte, both
    // included.
    blocks.rows.assign(static_cast<size_t>(last_block - blocks.first_block + 1), 0);
    blocks.dirty.assign(blocks.rows.size(), 0);
    ScanAll(in, Mode::Rows, threads, &stretches, &blocks, feedback);

    RowPlan plan;
    for (const Stretch& s : stretches) plan.rows += s.rows;
    if (plan.rows <= rows_per_piece) return plan;

    // Pieces are ceil(rows / rows_per_piece): 2500 rows at 1000 give 3, starting at rows 0, 1000
    // and 2000.
    const uint64_t count = (plan.rows + rows_per_piece - 1) / rows_per_piece;
    std::vector<uint64_t> starts{in.data_start};
    size_t block = 0;
    uint64_t rows_before_block = 0;
    for (uint64_t k = 1; k < count; ++k) {
        const uint64_t row = k * rows_per_piece;
        // Finds the block holding the row of this index: with block counts 600 and 700, row 1000
        // is row 400 of the second block.
        while (rows_before_block + blocks.rows[block] <= row)
            rows_before_block += blocks.rows[block++];
        starts.push_back(WithUnits(in.encoding.form, [&](auto units) {
            return RowStartInBlock<decltype(units)>(in, blocks, block, row - rows_before_block);
        }));
    }
    starts.push_back(in.input.size());
    for (uint64_t k = 0; k < count; ++k) {
        const uint64_t begin = starts[k];
        const uint64_t end = starts[k + 1];
        bool clean = true;
        if (end > begin) {
            // Every block the piece touches must be clean, including blocks it only shares with a
            // neighbour.
            for (size_t b = blocks.Index(begin); b <= blocks.Index(end - 1) && clean; ++b) {
                clean = !blocks.dirty[b];
            }
        }
        // The last piece takes the remainder: 2500 − 2 × 1000 = 500.
        const uint64_t rows = k + 1 < count ? rows_per_piece : plan.rows - k * rows_per_piece;
        plan.pieces.push_back(
            PiecePlan{static_cast<int>(k + 1), rows, {Segment{begin, end, clean}}});
    }
    return plan;
}

DayPlan PlanDaySplit(const ScanInput& raw, int days_per_piece, const Feedback& feedback) {
    const ScanInput in = Checked(raw);
    const int threads = ThreadsFor(in);
    std::vector<Stretch> stretches = MakeStretches(in, threads);
    ScanAll(in, Mode::Days, threads, &stretches, nullptr, feedback);

    DayPlan plan;
    int64_t min_time = std::numeric_limits<int64_t>::max();
    int64_t max_time = std::numeric_limits<int64_t>::min();
    for (const Stretch& s : stretches) {
        plan.rows += s.rows;
        min_time = std::min(min_time, s.min_time);
        max_time = std::max(max_time, s.max_time);
        plan.scattered = plan.scattered || s.runs_overflow;
        // Earlier stretches had no rows exactly when the total so far equals this stretch's rows.
        if (s.first_row_offset != kNoLine && plan.rows == s.rows) {
            plan.first_row_offset = s.first_row_offset;
            plan.first_row_day = s.first_row_day;
        }
    }
    if (plan.rows == 0) Fail("the file holds no data rows");
    plan.first_day = DayOf(min_time);
    // The span ends at the midnight after the latest row, or at that row when it is a midnight.
    const int64_t last_midnight = DayOf(max_time) * kSecondsPerDay;
    // Rows from day 100 to exactly midnight of day 102 span 2 days; one second later they span 3.
    const int64_t end_day = DayOf(max_time) + (max_time == last_midnight ? 0 : 1);
    plan.day_count = end_day - plan.first_day;
    if (plan.day_count <= days_per_piece || plan.scattered) return plan;

    std::vector<Run> runs;
    for (Stretch& s : stretches) {
        for (Run& r : s.runs) runs.push_back(r);
        s.runs.clear();
        s.runs.shrink_to_fit();
    }
    // Comments before any row go with the first row; others with the row before them.
    int64_t day = plan.first_row_day;
    for (Run& r : runs) {
        // Runs are in file order, so an inherited-day run takes the day of the run before it, or
        // the first row's day when none comes before.
        if (r.day == kInheritDay) r.day = day;
        day = r.day;
    }
    struct Ranged {
        int number;
        Run run;
    };
    std::vector<Ranged> ranged;
    for (const Run& r : runs) {
        // Pieces are numbered from 1 by day range: with first_day 100 and 7 days per piece, day
        // 108 goes to piece 2.
        const int number = static_cast<int>((r.day - plan.first_day) / days_per_piece + 1);
        // Only touching runs merge; blank lines between runs leave a gap, so each side stays its
        // own segment.
        if (!ranged.empty() && ranged.back().number == number && ranged.back().run.end == r.begin) {
            Run& last = ranged.back().run;
            last.end = r.end;
            last.rows += r.rows;
            last.clean = last.clean && r.clean;
        } else {
            ranged.push_back(Ranged{number, r});
        }
    }
    // The stable sort keeps file order within each piece, so the segments of a piece are copied in
    // input order.
    std::stable_sort(ranged.begin(), ranged.end(),
                     [](const Ranged& a, const Ranged& b) { return a.number < b.number; });
    for (const Ranged& r : ranged) {
        if (plan.pieces.empty() || plan.pieces.back().number != r.number) {
            plan.pieces.push_back(PiecePlan{r.number, 0, {}});
        }
        PiecePlan& piece = plan.pieces.back();
        piece.rows += r.run.rows;
        piece.segments.push_back(Segment{r.run.begin, r.run.end, r.run.clean});
    }
    return plan;
}

}  // namespace ostrand
