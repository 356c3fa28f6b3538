#pragma once
// What the two split targets share: a tuning drawn from the input, the input's data rows read
// plainly in its code units, and the pieces read back.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "piece_writer.h"
#include "splitter.h"

namespace fuzzcheck {

// FNV-1a: every input gets its own tuning and piece size, so the fuzzer meets them all.
inline uint64_t Hash(std::string_view bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// Tiny blocks and buffers put their edges on nearly every line.
inline ostrand::Tuning TuningOf(uint64_t h) {
    ostrand::Tuning t;
    t.threads = static_cast<int>(h % 4);  // 0: as the machine has
    t.block_bytes = size_t{1} << (h >> 2) % 12;
    t.stretch_bytes = size_t{1} + (h >> 6) % 4096;
    t.read_bytes = size_t{1} << (h >> 18) % 13;
    t.max_runs = (h >> 22) % 2 ? (h >> 23) % 64 : size_t{1} << 16;
    t.copy_bytes = uint64_t{1} + (h >> 29) % 8192;
    return t;
}

// A data row of the input: its text without the line end, in the input's code units.
struct Row {
    std::string_view text;
    bool comment;  // begins with ";"
};

// The code unit at byte i of a text in the input's encoding.
inline uint32_t UnitAt(std::string_view text, size_t i, const ostrand::SplitJob& job) {
    const size_t w = job.encoding.unit();
    const bool little = job.encoding.form == ostrand::UnitForm::Utf16LE ||
                        job.encoding.form == ostrand::UnitForm::Utf32LE;
    uint32_t v = 0;
    for (size_t k = 0; k < w; ++k)
        v = v << 8 | static_cast<unsigned char>(text[i + (little ? w - 1 - k : k)]);
    return v;
}

// Calls line(text, next) for the lines of the input from offset `from` on, in its code units:
// ended by LF, a CR unit before it (or ending the input) dropped; next is where the following
// line begins. Stops when line returns false.
template <class Line>
void ForEachLine(std::string_view input, const ostrand::SplitJob& job, size_t from, Line line) {
    const size_t w = job.encoding.unit();
    auto at = [&](size_t i) { return UnitAt(input, i, job); };
    for (size_t begin = from; begin < input.size();) {
        size_t lf = begin;
        while (lf + w <= input.size() && at(lf) != '\n') lf += w;
        const bool ended = lf + w <= input.size();
        size_t end = ended ? lf : input.size();
        if (end - begin >= w && (end - begin) % w == 0 && at(end - w) == '\r') end -= w;
        const size_t next = ended ? lf + w : input.size();
        if (!line(input.substr(begin, end - begin), next)) return;
        begin = next;
    }
}

// The unit at the start of a text, 0 when it has none.
inline uint32_t FirstUnit(std::string_view text, const ostrand::SplitJob& job) {
    return text.size() < job.encoding.unit() ? 0 : UnitAt(text, 0, job);
}

// The header lines: the leading lines after the signature that begin with ";", ten at most.
inline void CheckHeader(std::string_view input, const ostrand::SplitJob& job) {
    std::string prefix = job.encoding.bom;
    size_t start = job.encoding.bom.size(), lines = 0;
    ForEachLine(input, job, start, [&](std::string_view text, size_t next) {
        if (lines == 10 || FirstUnit(text, job) != ';') return false;
        prefix += text;
        prefix += job.encoding.Encode("\r\n");
        start = next;
        ++lines;
        return true;
    });
    Check(job.header.data_start == start && job.header.prefix == prefix &&
              job.header.lines.size() == lines,
          "the header lines are the leading lines that begin with a semicolon, ten at most");
}

// The data rows after the header lines, blank lines (only blanks and tabs) left out.
inline std::vector<Row> DataRows(std::string_view input, const ostrand::SplitJob& job) {
    const size_t w = job.encoding.unit();
    std::vector<Row> rows;
    ForEachLine(input, job, job.header.data_start, [&](std::string_view text, size_t) {
        bool blank = text.size() % w == 0;
        for (size_t i = 0; i + w <= text.size() && blank; i += w) {
            const uint32_t c = UnitAt(text, i, job);
            blank = c == ' ' || c == '\t';
        }
        if (!blank) rows.push_back({text, FirstUnit(text, job) == ';'});
        return true;
    });
    return rows;
}

// One split of an input: the input as a file, an empty folder for its pieces, and the job under
// the input's own tuning.
struct SplitRun {
    std::string_view input;
    std::string path = ScratchPath("data.csv");
    std::string folder = ScratchPath("pieces");
    uint64_t hash;

    SplitRun(const uint8_t* data, size_t size)
        : input(reinterpret_cast<const char*>(data), size), hash(Hash(input)) {
        WriteWhole(path, input);
        EmptyFolder(folder);
    }
    ostrand::SplitJob Prepare() const {
        ostrand::SplitJob job = ostrand::PrepareJob(path, folder);
        CheckHeader(input, job);
        job.tuning = TuningOf(hash);
        return job;
    }
    void CheckInputKept() const { Check(ReadWhole(path) == input, "the input is unchanged"); }
};

// Plain printable text, which no encoding check may refuse.
inline bool PlainText(std::string_view bytes) {
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 || u > 0x7E) && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// The piece files of the folder by number, each checked to begin with the header lines.
inline std::map<int, std::string> ReadPieces(const std::string& folder,
                                             const std::string& input_path,
                                             const ostrand::SplitJob& job) {
    std::map<int, std::string> pieces;
    const std::string zero = ostrand::PieceName(input_path, 0);
    const std::string stem = zero.substr(0, zero.size() - 5);  // before "0.csv"
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        const bool piece = name.size() > stem.size() + 4 &&
                           name.compare(0, stem.size(), stem) == 0 &&
                           name.compare(name.size() - 4, 4, ".csv") == 0;
        Check(piece, "every file in the folder is a piece: " + name);
        const int k = std::stoi(name.substr(stem.size()));
        Check(ostrand::PiecePath(folder, input_path, k) == entry.path().string(),
              "the piece is named by its number: " + name);
        std::string bytes = ReadWhole(entry.path());
        Check(bytes.compare(0, job.header.prefix.size(), job.header.prefix) == 0,
              "piece " + std::to_string(k) + " begins with the header lines");
        pieces[k] = bytes.substr(job.header.prefix.size());
    }
    return pieces;
}

// The rows as a piece holds them: each with CR LF in the input's code units.
inline std::string PieceText(const std::vector<std::string_view>& rows,
                             const ostrand::SplitJob& job) {
    const std::string crlf = job.encoding.Encode("\r\n");
    std::string text;
    for (std::string_view row : rows) {
        text += row;
        text += crlf;
    }
    return text;
}

}  // namespace fuzzcheck
