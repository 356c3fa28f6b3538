#pragma once
// Decoding of CSV data files, free of any window: which lines are records, the start time, the
// count pass and the parse pass into a set's columns. Files are read in large blocks and the
// lines of a block are decoded on several threads, then stored in file order.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "column.h"
#include "csvbound.h"
#include "datetime.h"

namespace tv {

enum class CsvLineKind { Header, Blank, Record, Other };

// A line without its line end. Header: first character ";". Blank: empty or only blanks.
// Record: any other line whose first field (before the first ","), trimmed of blanks, has
// exactly 19 characters. Other: everything else (skipped like a header).
CsvLineKind ClassifyCsvLine(std::string_view line);

// The date-time of a 19-character time field "yyyy-mm-dd hh:nn:ss" ("/" or "." may separate
// the date too); false when it is not a valid date-time.
bool ParseCsvTime(std::string_view field, DateTime& t);

// The start time of a file from its first record line, by character position: year 1-4,
// month 6-7, day 9-10, hour 12-13, minute 15-16, second 18-19, each the number at the start
// of its text (0 when none); month and day roll over. Fails like the platform's date building.
DateTime CsvStartTime(std::string_view firstRecordLine);

struct CsvCount {
    int64_t records = 0;
    bool found = false;  // a record line was seen
    // The first record line, up to kFirstRecordBytes: enough for its time field by position,
    // and no copy of a long line.
    std::string firstRecord;
    // Bytes of value fields 1..9 over all record lines (estimated from a sample, with a
    // margin), so that the parse can size the texts at once.
    std::array<int64_t, 9> valueBytes{};
};
inline constexpr size_t kFirstRecordBytes = 256;

// Counts the record lines of a file. A line longer than kLongestCsvLine is no record: it is
// passed over, never held whole, as the parse passes over it. Fails when the file cannot be
// opened (or is no regular file) or read. It may be called from a worker.
// yield is called on the calling thread between ranges; what it throws ends the count.
CsvCount CountCsvFile(const QString& path, const std::function<void()>& yield = {});

struct CsvParseOut {
    TimeColumn time;                 // shares the set's storage
    std::array<TextColumn, 9> slot;  // value slots 1..9 (index 0..8); only 1..valueCount used
};

struct CsvParse {
    int64_t stored = 0;   // records stored, from the first
    bool failed = false;  // ended at a record that could not be stored
    std::string failure;  // its description
};

// Reads up to maxRecords records into the columns, in file order: Time = the record's time,
// which must lie within the 32-bit seconds range from the start time; value fields 1..v as
// text as they stand. A line longer than kLongestCsvLine is passed over as the count passes
// over it. Ends at the first record that fails (time field not a date, seconds out of range,
// too few value fields) or at a read failure; what was stored before stays.
// Workers write the columns while the calling thread takes up the ranges; their Filled()
// counts (the time column's and the texts', raised together in file order) say what is
// stored, and only that may be read meanwhile. yield is called on the calling thread between
// blocks and while it waits for one.
// Fails, with nothing stored, only when the file cannot be opened (or is no regular file) or
// a column was written before; every other failure (a text column that cannot grow for texts
// more than counted among them) ends the parse as above.
// textBytes: the value bytes per slot expected (from the count), to size the texts at once.
CsvParse ParseCsvFile(const QString& path, DateTime start, int64_t maxRecords, int valueCount,
                      CsvParseOut& out, const std::function<void()>& yield = {},
                      const std::array<int64_t, 9>* textBytes = nullptr);

}  // namespace tv
