// The CSV count and parse of a file against a plain reading of its lines: the same records,
// times and value texts, ending at the same record.
#include <QString>
#include <limits>

#include "csvdecode.h"
#include "error.h"
#include "fuzz_check.h"

using namespace tv;
using fuzzcheck::Check;

namespace {

// 128 KiB, that is 131072 bytes.
constexpr size_t kRangeBytes = size_t{128} << 10;  // the reader's unit of work

struct Expected {
    int64_t records = 0;
    std::string first;
};

// Only lines classified as Record are counted. The post-increment is 0 only on the first record,
// so first holds up to kFirstRecordBytes of that line alone.
Expected CountLines(const std::vector<std::string_view>& lines) {
    Expected e;
    for (std::string_view line : lines) {
        if (ClassifyCsvLine(line) != CsvLineKind::Record) continue;
        if (e.records++ == 0) e.first = line.substr(0, kFirstRecordBytes);
    }
    return e;
}

// Only spaces are stripped from each end; tabs and other blanks stay.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Checks the parse record by record, up to the first record that cannot be stored.
void CheckParse(const std::vector<std::string_view>& lines, DateTime start, int values,
                int64_t records, const CsvParseOut& out, const CsvParse& got) {
    // i is raised before its row is checked, so it is the 1-based row index the output columns
    // use.
    int64_t i = 0;
    bool failed = false;
    for (std::string_view line : lines) {
        // No more than the counted number of records is checked, since the columns were sized to
        // that count.
        if (i == records) break;
        if (ClassifyCsvLine(line) != CsvLineKind::Record) continue;
        std::vector<std::string_view> fields;
        // Fields are split at every comma, with no quoting. For example, "t,1,,2" gives "t", "1",
        // "" and "2", and a line without a comma gives a single field.
        for (size_t from = 0;;) {
            const size_t comma = line.find(',', from);
            fields.push_back(
                line.substr(from, comma == std::string_view::npos ? comma : comma - from));
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        DateTime t;
        const bool timeOk = ParseCsvTime(Trimmed(fields[0]), t);
        // A record whose time does not parse, or whose offset from start does not fit in int32, is
        // the record where the parse must stop.
        const bool inRange = timeOk && t - start >= std::numeric_limits<int32_t>::min() &&
                             t - start <= std::numeric_limits<int32_t>::max();
        // A record with fewer fields than values plus the time also stops the parse; extra fields
        // are allowed.
        if (!inRange || fields.size() < static_cast<size_t>(values) + 1) {
            failed = true;
            break;
        }
        ++i;
        Check(i <= got.stored, "record stored", i);
        Check(out.time(i) == t, "the time of record", i);
        for (int j = 0; j < values; ++j) {
            const TextColumn& col = out.slot[static_cast<size_t>(j)];
            const std::string_view text = fields[static_cast<size_t>(j) + 1];
            Check(col.Text(i) == text, "a value of the record as it stands", i);
            Check(fuzzcheck::SameNumber(col.Value(i), PlotValueOf(text)),
                  "the plotted number of a value of the record", i);
        }
    }
    // The stored count must equal the number of good records before the first bad one, and failed
    // is set only if such a bad record was reached.
    Check(got.stored == i,
          "records stored: " + std::to_string(got.stored) + ", expected " + std::to_string(i));
    Check(got.failed == failed, "the parse ends at the first bad record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // The longer inputs are repeated past a range boundary, so that lines cut by it are tried.
    if (size >= 3072)
        while (bytes.size() < kRangeBytes + size)
            bytes.append(reinterpret_cast<const char*>(data), size);
    // For example, a 4000-byte input grows to 34 copies, 136000 bytes, the first length of at
    // least 131072 + 4000.
    const std::string path = fuzzcheck::ScratchPath("input.csv");
    fuzzcheck::WriteWhole(path, bytes);
    const std::vector<std::string_view> lines = fuzzcheck::SplitLines(bytes);
    const Expected expected = CountLines(lines);

    const CsvCount count = CountCsvFile(QString::fromStdString(path));
    Check(count.records == expected.records, "records counted: " + std::to_string(count.records) +
                                                 ", expected " + std::to_string(expected.records));
    // found means at least one record line was seen.
    Check(count.found == (expected.records > 0), "a record was seen");
    Check(count.firstRecord == expected.first, "the first record line");
    if (count.records == 0) return 0;

    DateTime start;
    try {
        // A RuntimeError from the start time of the first record ends the run here, with no parse
        // checked.
        start = CsvStartTime(count.firstRecord);
    } catch (const RuntimeError&) {
        return 0;  // the load ends at the count
    }
    // Each model's number of values, by the input.
    const int values = 3 * static_cast<int>(1 + size % 3);
    // values is 3, 6 or 9 for size % 3 equal to 0, 1 or 2. For example, a 100-byte input gives 6.
    CsvParseOut out;
    out.time.Redim(count.records);
    // Every column used is sized to the counted records before the parse; slots past values are
    // left unsized.
    for (int j = 0; j < values; ++j) out.slot[static_cast<size_t>(j)].Redim(count.records);
    const CsvParse got = ParseCsvFile(QString::fromStdString(path), start, count.records, values,
                                      out, {}, &count.valueBytes);
    CheckParse(lines, start, values, count.records, out, got);
    return 0;
}
