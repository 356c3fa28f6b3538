#include "piece_writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <list>
#include <map>
#include <mutex>

#include "line_cursor.h"
#include "row_fields.h"
#include "split_error.h"

namespace ostrand {

namespace {

constexpr size_t kOutputBytes = 1u << 20;

// Start of the last `count` characters of a UTF-8 name (a byte that is no UTF-8 counts as one).
size_t CutLastCharacters(const std::string& name, int count) {
    size_t at = name.size();
    for (int k = 0; k < count && at > 0; ++k) {
        size_t back = at - 1;
        int steps = 0;
        while (back > 0 && steps < 3 && (static_cast<unsigned char>(name[back]) & 0xC0) == 0x80) {
            --back;
            ++steps;
        }
        const unsigned char lead = static_cast<unsigned char>(name[back]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        at = length == at - back ? back : at - 1;
    }
    return at;
}

// Appends the lines of a stretch to the piece as the pieces want them.
template <class U>
void RewriteStretch(OutputFile& out, const PieceContext& context, const Segment& segment,
                    const std::string& line_end) {
    LineCursor<U> cursor(context.input, segment.begin, segment.end, context.tuning.read_bytes);
    std::string buffer;
    buffer.reserve(kOutputBytes + 4096);
    while (cursor.Fill()) {
        Line line;
        while (cursor.Next(&line)) {
            if (IsBlank<U>(line)) continue;
            buffer.append(line.begin, line.content_end);
            buffer.append(line_end);
            if (buffer.size() >= kOutputBytes) {
                out.Write(buffer);
                buffer.clear();
            }
        }
    }
    out.Write(buffer);
}

// A piece the router writes to: kept open while in use, its rows gathered in a buffer.
struct RoutedPiece {
    int number = 0;
    bool created = false;
    OutputFile file = OutputFile();
    std::string buffer;
};

}  // namespace

std::string PieceName(const std::string& input_path, int number) {
    const size_t slash = input_path.find_last_of('/');
    const std::string name = slash == std::string::npos ? input_path : input_path.substr(slash + 1);
    return name.substr(0, CutLastCharacters(name, 4)) + "_split" + std::to_string(number) + ".csv";
}

std::string PiecePath(const std::string& folder, const std::string& input_path, int number) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + PieceName(input_path, number);
}

void write_file(const std::string& piece_path, const PieceContext& context,
                const std::vector<Segment>& segments) {
    OutputFile out = OutputFile::Create(piece_path, context.input);
    try {
        out.Write(context.prefix);
        const std::string line_end = context.encoding.Encode("\r\n");
        for (const Segment& segment : segments) {
            if (segment.clean) {
                out.CopyFrom(context.input, segment.begin, segment.end - segment.begin);
                continue;
            }
            WithUnits(context.encoding.form, [&](auto units) {
                RewriteStretch<decltype(units)>(out, context, segment, line_end);
            });
        }
        out.Close();
    } catch (...) {
        out.Discard();
        throw;
    }
}

std::vector<int> WritePieces(const std::vector<PiecePlan>& pieces, uint64_t total_rows,
                             const PieceContext& context, const Feedback& feedback) {
    const size_t count = pieces.size();
    std::atomic<size_t> next{0};
    std::atomic<uint64_t> rows_done{0};
    std::mutex mutex;
    std::vector<char> done(count, 0);
    size_t first_failure = std::numeric_limits<size_t>::max();
    std::exception_ptr failure;
    std::atomic<bool> stop{false};

    const uint64_t bytes = context.input.size();
    const size_t workers =
        std::min<size_t>(count, static_cast<size_t>(context.tuning.ThreadCount(bytes)));
    uint64_t reported = std::numeric_limits<uint64_t>::max();
    RunParallel(
        workers,
        [&](size_t, const std::function<void()>& wake) {
            for (;;) {
                const size_t i = next.fetch_add(1);
                if (i >= count || stop.load()) return;
                try {
                    write_file(PiecePath(context.folder, context.input.path(), pieces[i].number),
                               context, pieces[i].segments);
                    std::lock_guard<std::mutex> lock(mutex);
                    done[i] = 1;
                    rows_done += pieces[i].rows;
                } catch (...) {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (i < first_failure) {
                        first_failure = i;
                        failure = std::current_exception();
                    }
                    stop = true;
                }
                wake();
            }
        },
        [&] {
            const uint64_t now = rows_done.load();
            if (now != reported && feedback.progress) {
                reported = now;
                feedback.progress(now, total_rows);
            } else if (feedback.idle) {
                feedback.idle();
            }
        });

    if (feedback.progress && rows_done.load() != reported)
        feedback.progress(rows_done.load(), total_rows);
    std::vector<int> written;
    for (size_t i = 0; i < count; ++i) {
        if (!done[i]) continue;
        if (i > first_failure) {
            // Written out of turn: a split that stops keeps only the pieces before the failure.
            RemoveQuietly(PiecePath(context.folder, context.input.path(), pieces[i].number));
            continue;
        }
        written.push_back(pieces[i].number);
    }
    if (failure) std::rethrow_exception(failure);
    return written;
}

std::vector<int> RouteRowsByDay(const DayPlan& plan, int days_per_piece, uint64_t data_start,
                                const PieceContext& context, const Feedback& feedback) {
    constexpr size_t kOpenAtMost = 32;
    constexpr size_t kPieceBuffer = 64u << 10;
    constexpr size_t kBufferedAtMost = 8u << 20;
    constexpr uint64_t kReportEvery = 1u << 16;
    size_t buffered = 0;
    std::map<int, RoutedPiece> pieces;
    std::list<int> open;  // most recently used first
    const std::string line_end = context.encoding.Encode("\r\n");

    auto flush = [&](RoutedPiece& piece) {
        if (piece.buffer.empty()) return;
        if (!piece.file.is_open()) {
            const std::string path = PiecePath(context.folder, context.input.path(), piece.number);
            if (!piece.created) {
                piece.file = OutputFile::Create(path, context.input);
                piece.created = true;
                piece.file.Write(context.prefix);
            } else {
                piece.file = OutputFile::Append(path);
            }
            open.push_front(piece.number);
            if (open.size() > kOpenAtMost) {
                RoutedPiece& oldest = pieces[open.back()];
                open.pop_back();
                oldest.file.Close();
            }
        }
        piece.file.Write(piece.buffer);
        buffered -= piece.buffer.size();
        piece.buffer.clear();
    };
    auto piece_of_day = [&](int64_t day) -> RoutedPiece& {
        const int number = static_cast<int>((day - plan.first_day) / days_per_piece + 1);
        RoutedPiece& piece = pieces[number];
        piece.number = number;
        return piece;
    };

    try {
        WithUnits(context.encoding.form, [&](auto units) {
            using U = decltype(units);
            LineCursor<U> cursor(context.input, data_start, context.input.size(),
                                 context.tuning.read_bytes);
            RoutedPiece* current = &piece_of_day(plan.first_row_day);
            uint64_t rows = 0;
            while (cursor.Fill()) {
                Line line;
                while (cursor.Next(&line)) {
                    if (IsBlank<U>(line)) continue;
                    if (!StartsWithSemicolon<U>(line)) {
                        int64_t time;
                        if (!RowTime<U>(line, &time, nullptr)) {
                            Fail("the input file changed while it was split: '" +
                                 context.input.path() + "'");
                        }
                        current = &piece_of_day(DayOf(time));
                        if (++rows % kReportEvery == 0 && feedback.progress) {
                            feedback.progress(rows, plan.rows);
                        }
                    }
                    const size_t before = current->buffer.size();
                    current->buffer.append(line.begin, line.content_end);
                    current->buffer.append(line_end);
                    buffered += current->buffer.size() - before;
                    if (current->buffer.size() >= kPieceBuffer) flush(*current);
                    if (buffered >= kBufferedAtMost) {
                        // Many pieces each holding a little: write them all out.
                        for (auto& entry : pieces) flush(entry.second);
                    }
                }
            }
        });
        for (auto& [number, piece] : pieces) {
            flush(piece);
            piece.file.Close();
            std::string().swap(piece.buffer);
        }
    } catch (...) {
        for (auto& [number, piece] : pieces) {
            if (piece.created) piece.file.Discard();
        }
        throw;
    }
    if (feedback.progress) feedback.progress(plan.rows, plan.rows);
    std::vector<int> written;
    for (const auto& [number, piece] : pieces) {
        if (piece.created) written.push_back(number);
    }
    return written;
}

}  // namespace ostrand
