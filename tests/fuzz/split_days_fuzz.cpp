// The splitter's day split under every tuning: each data row is in the piece of its range of
// days, once, in input order, a comment row with the row before it; the input unchanged.
#include "row_fields.h"
#include "split_check.h"
#include "split_error.h"

using namespace fuzzcheck;

namespace {

// The time of a row as the plain field reading gives it; false when it has none.
bool TimeOf(const Row& row, const ostrand::SplitJob& job, int64_t* seconds) {
    if (row.text.size() % job.encoding.unit() != 0) return false;  // no text: a unit cut short
    return ostrand::WithUnits(job.encoding.form, [&](auto units) {
        using U = decltype(units);
        const char* p = row.text.data();
        const ostrand::Line line{p, p + row.text.size(), p + row.text.size(), true};
        return ostrand::RowTime<U>(line, seconds, nullptr);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SplitRun run(data, size);
    const std::string_view input = run.input;
    const std::string& folder = run.folder;
    const uint64_t h = run.hash;

    bool planned = false;  // plain text whose rows all have dates: the split must take it
    try {
        const ostrand::SplitJob job = run.Prepare();
        const std::vector<Row> rows = DataRows(input, job);
        std::vector<int64_t> days(rows.size());
        bool dated = !rows.empty();
        int64_t first = 0, last = 0;
        bool any = false;
        for (size_t i = 0; i < rows.size() && dated; ++i) {
            if (rows[i].comment) continue;
            int64_t t = 0;
            dated = TimeOf(rows[i], job, &t);
            if (!dated) break;
            days[i] = ostrand::DayOf(t);
            first = any ? std::min(first, t) : t;
            last = any ? std::max(last, t) : t;
            any = true;
        }
        dated = dated && any;
        planned = dated && PlainText(input);
        if (!dated) {
            ostrand::date_split(job, 1);
            Check(false, "an input with a row without a date, or without rows, is refused");
        }
        const int64_t first_day = ostrand::DayOf(first);
        const int64_t span =
            ostrand::DayOf(last) + (last % ostrand::kSecondsPerDay ? 1 : 0) - first_day;
        // Comment rows go with the row before them, those before any row with the first.
        int64_t day = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].comment) {
                day = days[i];
                break;
            }
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].comment) days[i] = day;
            day = days[i];
        }
        // Ranges of a few days, but not so many pieces that writing them is all a run does.
        int64_t per_piece = 1 + static_cast<int64_t>((h >> 40) % 30);
        std::map<int64_t, std::vector<std::string_view>> expected;
        for (;;) {
            expected.clear();
            for (size_t i = 0; i < rows.size(); ++i)
                expected[(days[i] - first_day) / per_piece + 1].push_back(rows[i].text);
            if (expected.size() <= 40) break;
            per_piece *= 2;
        }
        const ostrand::SplitResult result = ostrand::date_split(job, static_cast<int>(per_piece));
        const std::map<int, std::string> pieces = ReadPieces(folder, run.path, job);
        Check(result.needed == (span > per_piece), "a split only when the days need it");
        Check(pieces.size() == result.pieces.size(), "the pieces reported are on disk");
        if (!result.needed) {
            Check(pieces.empty(), "no piece when none is needed");
        } else {
            Check(pieces.size() == expected.size(), "one piece per range of days with rows");
            for (const auto& [k, text] : pieces) {
                Check(expected.count(k) == 1, "piece " + std::to_string(k) + " has rows");
                Check(text == PieceText(expected[k], job),
                      "piece " + std::to_string(k) + " holds the rows of its days in order");
            }
        }
    } catch (const ostrand::SplitError& e) {
        Check(!planned, std::string("the split of a dated input fails: ") + e.what());
        Check(fs::is_empty(folder), "a refused input leaves no piece");
    }
    run.CheckInputKept();
    return 0;
}
