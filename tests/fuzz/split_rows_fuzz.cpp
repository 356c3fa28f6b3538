// The splitter's row split under every tuning: the data rows of the input are in the pieces once
// each and in order, every piece but the last of the chosen size, and the input unchanged.
#include "split_check.h"
#include "split_error.h"

using namespace fuzzcheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SplitRun run(data, size);
    const std::string_view input = run.input;
    const std::string& folder = run.folder;
    const uint64_t h = run.hash;

    try {
        const ostrand::SplitJob job = run.Prepare();
        const std::vector<Row> rows = DataRows(input, job);
        // Pieces of a few rows, but not so many that writing them is all a run does.
        uint64_t per_piece = 1 + (h >> 40) % 8;
        while ((rows.size() + per_piece - 1) / per_piece > 40) per_piece *= 2;
        const ostrand::SplitResult result = ostrand::line_split(job, static_cast<int>(per_piece));
        const std::map<int, std::string> pieces = ReadPieces(folder, run.path, job);
        Check(result.needed == (rows.size() > per_piece), "a split only when the rows need it");
        Check(pieces.size() == result.pieces.size(), "the pieces reported are on disk");
        int number = 0;
        size_t next = 0;
        for (const auto& [k, text] : pieces) {
            Check(k == ++number, "pieces numbered 1, 2, 3 in order");
            const size_t take = std::min<size_t>(per_piece, rows.size() - next);
            Check(take == per_piece || next + take == rows.size(), "only the last piece is short");
            std::vector<std::string_view> expected;
            for (size_t i = next; i < next + take; ++i) expected.push_back(rows[i].text);
            Check(text == PieceText(expected, job),
                  "piece " + std::to_string(k) + " holds rows " + std::to_string(next + 1) +
                      " to " + std::to_string(next + take) + " as they stand");
            next += take;
        }
        Check(!result.needed || next == rows.size(), "every row is in a piece");
    } catch (const ostrand::SplitError& e) {
        Check(!PlainText(input), std::string("plain text is refused: ") + e.what());
        Check(fs::is_empty(folder), "a refused input leaves no piece");
    }
    run.CheckInputKept();
    return 0;
}
