#pragma once
// The second pass: writing the pieces of a plan, several at once, or routing scattered rows one by
// one into their pieces.
#include <cstdint>
#include <string>
#include <vector>

#include "file_io.h"
#include "split_plan.h"
#include "text_form.h"

namespace ostrand {

struct PieceContext {
    const InputFile& input;
    const TextEncoding& encoding;
    std::string prefix;  // signature and header lines, each with CR LF
    std::string folder;
    Tuning tuning;
};

// "data.csv" gives "data_split3.csv" for piece 3: the name less its last four characters.
std::string PieceName(const std::string& input_path, int number);
std::string PiecePath(const std::string& folder, const std::string& input_path, int number);

// Writes one piece: the prefix, then its stretches of the input, clean ones copied as they stand,
// the others line by line without blank lines and with CR LF line ends. A piece that fails is
// deleted.
void write_file(const std::string& piece_path, const PieceContext& context,
                const std::vector<Segment>& segments);

// Writes every piece of the plan; reports the rows done. On a failure the pieces before the
// failing one stay, those after it are deleted, and the failure is thrown, telling how many
// stay. Gives the numbers written.
std::vector<int> WritePieces(const std::vector<PiecePlan>& pieces, uint64_t total_rows,
                             const PieceContext& context, const Feedback& feedback);

// The day split of rows too scattered in time for a plan: one pass over the data, each row into the
// piece of its range of days. On a failure the pieces it finished stay and those it began are
// deleted.
std::vector<int> RouteRowsByDay(const DayPlan& plan, int days_per_piece, uint64_t data_start,
                                const PieceContext& context, const Feedback& feedback);

}  // namespace ostrand
