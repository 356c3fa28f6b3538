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
    bool finished = false;  // all its rows written and the file closed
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

namespace {

// One piece while the tasks of WritePieces write it.
struct PieceState {
    std::mutex mutex;
    OutputFile file;
    bool opened = false;
    bool failed = false;
    size_t tasks_left = 0;
    std::exception_ptr error;
};

// A share of the writing: a whole piece written line by line, or one stretch of the input copied
// to its place in a piece of clean stretches.
struct PieceTask {
    size_t piece;
    bool whole;
    uint64_t from, to;  // input bytes
    uint64_t at;        // where they go in the piece
};

bool AllClean(const PiecePlan& piece) {
    for (const Segment& s : piece.segments) {
        if (!s.clean) return false;
    }
    return true;
}

// Clean pieces are copied in chunks by several threads at once. Writes to one file are taken in
// turn by the file system, so the chunks of a few pieces are interleaved: the threads work on
// different files, and the pieces still finish roughly in order.
std::vector<PieceTask> MakeTasks(const std::vector<PiecePlan>& pieces, size_t prefix_bytes,
                                 size_t workers, uint64_t chunk_bytes) {
    std::vector<PieceTask> tasks;
    for (size_t group = 0; group < pieces.size(); group += workers) {
        const size_t group_end = std::min(pieces.size(), group + workers);
        std::vector<std::vector<PieceTask>> chunks(group_end - group);
        for (size_t p = group; p < group_end; ++p) {
            std::vector<PieceTask>& mine = chunks[p - group];
            if (!AllClean(pieces[p])) {
                mine.push_back(PieceTask{p, true, 0, 0, 0});
                continue;
            }
            uint64_t at = prefix_bytes;
            for (const Segment& s : pieces[p].segments) {
                for (uint64_t from = s.begin; from < s.end; from += chunk_bytes) {
                    const uint64_t to = std::min(s.end, from + chunk_bytes);
                    mine.push_back(PieceTask{p, false, from, to, at + (from - s.begin)});
                }
                at += s.end - s.begin;
            }
            if (mine.empty()) mine.push_back(PieceTask{p, false, 0, 0, prefix_bytes});
        }
        for (size_t round = 0;; ++round) {
            bool any = false;
            for (const std::vector<PieceTask>& mine : chunks) {
                if (round < mine.size()) {
                    tasks.push_back(mine[round]);
                    any = true;
                }
            }
            if (!any) break;
        }
    }
    return tasks;
}

}  // namespace

std::vector<int> WritePieces(const std::vector<PiecePlan>& pieces, uint64_t total_rows,
                             const PieceContext& context, const Feedback& feedback) {
    const size_t count = pieces.size();
    const size_t workers = static_cast<size_t>(context.tuning.ThreadCount(context.input.size()));
    const std::vector<PieceTask> tasks = MakeTasks(
        pieces, context.prefix.size(), workers, std::max<uint64_t>(1, context.tuning.copy_bytes));
    std::vector<PieceState> states(count);
    for (const PieceTask& t : tasks) ++states[t.piece].tasks_left;
    auto path_of = [&](size_t p) {
        return PiecePath(context.folder, context.input.path(), pieces[p].number);
    };

    std::mutex mutex;
    std::vector<char> done(count, 0);
    std::atomic<uint64_t> rows_done{0};
    std::atomic<size_t> first_failure{std::numeric_limits<size_t>::max()};
    std::exception_ptr failure;

    // Called once per task; the last task of a piece closes it, or deletes it when it failed.
    auto finish = [&](size_t p, std::exception_ptr error) {
        PieceState& st = states[p];
        std::lock_guard<std::mutex> lock(st.mutex);
        if (error && !st.error) st.error = error;
        if (error) st.failed = true;
        if (--st.tasks_left > 0) return;
        if (!st.failed && st.opened) {
            try {
                st.file.Close();
            } catch (...) {
                st.failed = true;
                st.error = std::current_exception();
            }
        }
        if (st.failed) {
            if (st.opened) st.file.Discard();
            if (!st.error) return;  // left unfinished after another piece failed
            std::lock_guard<std::mutex> global(mutex);
            if (p < first_failure) {
                first_failure = p;
                failure = st.error;
            }
            return;
        }
        done[p] = 1;
        rows_done += pieces[p].rows;
    };

    auto run = [&](size_t i, const std::function<void()>& wake) {
        const PieceTask& t = tasks[i];
        PieceState& st = states[t.piece];
        if (t.piece > first_failure.load()) {
            // A split that stops keeps only the pieces before the failing one.
            {
                std::lock_guard<std::mutex> lock(st.mutex);
                st.failed = true;
            }
            finish(t.piece, nullptr);
            return;
        }
        try {
            if (t.whole) {
                write_file(path_of(t.piece), context, pieces[t.piece].segments);
            } else {
                bool go;
                {
                    std::lock_guard<std::mutex> lock(st.mutex);
                    if (!st.opened && !st.failed) {
                        st.file = OutputFile::Create(path_of(t.piece), context.input);
                        st.opened = true;
                        st.file.Write(context.prefix);
                    }
                    go = !st.failed;  // else another task of the piece failed and reports it
                }
                if (go) st.file.CopyAt(context.input, t.from, t.to - t.from, t.at);
            }
            finish(t.piece, nullptr);
        } catch (...) {
            finish(t.piece, std::current_exception());
        }
        wake();
    };

    uint64_t reported = std::numeric_limits<uint64_t>::max();
    auto report = [&] {
        const uint64_t now = rows_done.load();
        if (now != reported && feedback.progress) {
            reported = now;
            feedback.progress(now, total_rows);
        } else if (feedback.idle) {
            feedback.idle();
        }
    };
    RunTasks(workers, tasks.size(), run, report);
    if (rows_done.load() != reported && feedback.progress)
        feedback.progress(rows_done.load(), total_rows);

    // The pieces stay in order up to the first that could not be written. When several were
    // written at once, a full disk fails all of them together: the rest are tried again one at a
    // time, so that every piece that fits is kept and only the one being written goes.
    if (failure) {
        for (size_t p = first_failure.load() + 1; p < count; ++p) {
            if (!done[p]) continue;
            RemoveQuietly(path_of(p));  // finished out of turn: its room goes to those before it
            rows_done -= pieces[p].rows;
            done[p] = 0;
        }
    }
    std::vector<int> written;
    size_t kept = 0;
    for (; kept < count; ++kept) {
        if (!done[kept]) {
            if (!failure || workers < 2) break;
            try {
                write_file(path_of(kept), context, pieces[kept].segments);
            } catch (...) {
                failure = std::current_exception();
                break;
            }
            rows_done += pieces[kept].rows;
            if (feedback.progress) feedback.progress(rows_done.load(), total_rows);
        }
        written.push_back(pieces[kept].number);
    }
    if (failure && kept < count) FailAfterPieces(failure, written.size());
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
            piece.finished = true;
            std::string().swap(piece.buffer);
        }
    } catch (...) {
        // The pieces finished before the failure stay; those begun are deleted.
        size_t kept = 0;
        for (auto& [number, piece] : pieces) {
            if (piece.finished) {
                ++kept;
            } else if (piece.created) {
                piece.file.Discard();
            }
        }
        FailAfterPieces(std::current_exception(), kept);
    }
    if (feedback.progress) feedback.progress(plan.rows, plan.rows);
    std::vector<int> written;
    for (const auto& [number, piece] : pieces) {
        if (piece.created) written.push_back(number);
    }
    return written;
}

}  // namespace ostrand
