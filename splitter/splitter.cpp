/*
 * Builds a split job from an input file and runs one of two splits over it. PrepareJob takes the
 * detected encoding name and resolves it against the file's first bytes, which may hold a
 * signature. It then reads the header lines, and the finished job goes to line_split or
 * date_split. Each split opens its own InputFile and plans pieces over the data after the header,
 * sharing the scan and piece settings that ScanOf and ContextOf build from the job. It writes
 * pieces only when the plan needs more than one.
 */
#include "splitter.h"

#include "file_io.h"
#include "piece_writer.h"
#include "split_error.h"

namespace ostrand {

SplitJob PrepareJob(const std::string& input_path, const std::string& folder) {
    SplitJob job;
    job.input_path = input_path;
    job.folder = folder;
    const std::string name = detect_encoding(input_path);
    InputFile input(input_path);
    // Four bytes cover the longest signature ResolveEncoding tests for, the UTF-32 ones; a shorter
    // file gives n below four, and the view holds only what was read.
    char head[4];
    const size_t n = input.ReadAt(0, head, sizeof head);
    job.encoding = ResolveEncoding(name, std::string_view(head, n));
    job.header = read_header_lines(input, job.encoding);
    return job;
}

namespace {

ScanInput ScanOf(const SplitJob& job, const InputFile& input) {
    return ScanInput{input, job.encoding, job.header.data_start,
                     static_cast<int>(job.header.lines.size()), job.tuning};
}

PieceContext ContextOf(const SplitJob& job, const InputFile& input) {
    return PieceContext{input, job.encoding, job.header.prefix, job.folder, job.tuning};
}

}  // namespace

SplitResult line_split(const SplitJob& job, int rows_per_piece, const Feedback& feedback) {
    if (rows_per_piece < 1) Fail("the number of rows per piece must be positive");
    InputFile input(job.input_path);
    const RowPlan plan =
        PlanRowSplit(ScanOf(job, input), static_cast<uint64_t>(rows_per_piece), feedback);
    SplitResult result;
    // An empty plan leaves needed false and pieces empty, so the caller can tell that nothing was
    // written.
    if (plan.pieces.empty()) return result;
    result.needed = true;
    const PieceContext context = ContextOf(job, input);
    result.pieces = WritePieces(plan.pieces, plan.rows, context, feedback);
    return result;
}

SplitResult date_split(const SplitJob& job, int days_per_piece, const Feedback& feedback) {
    if (days_per_piece < 1) Fail("the number of days per piece must be positive");
    InputFile input(job.input_path);
    const DayPlan plan = PlanDaySplit(ScanOf(job, input), days_per_piece, feedback);
    SplitResult result;
    // When the days fit in one piece, for example 7 days at 7 per piece, nothing is written and
    // needed stays false.
    if (plan.day_count <= days_per_piece) return result;
    result.needed = true;
    const PieceContext context = ContextOf(job, input);
    // A scattered plan goes through RouteRowsByDay, which also takes the data start; otherwise the
    // planned pieces and rows go to WritePieces just as in line_split.
    if (plan.scattered) {
        result.pieces =
            RouteRowsByDay(plan, days_per_piece, job.header.data_start, context, feedback);
    } else {
        result.pieces = WritePieces(plan.pieces, plan.rows, context, feedback);
    }
    return result;
}

}  // namespace ostrand
