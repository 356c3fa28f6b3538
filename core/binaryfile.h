#pragma once
// What the binary readers and the export share: the file's bytes, read by several threads at
// once in small blocks, the base time that a LOG file's name carries, and the column-by-column
// decoding on every core.
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "column.h"
#include "datetime.h"

namespace tv {

// The bytes of a data file: bytes in memory, or an open file read block by block. Fresh memory
// is dear, so a file is never copied whole: every reader reads its blocks into a buffer of its
// own that it keeps using.
class ByteSource {
  public:
    static ByteSource Memory(std::string_view bytes);
    // Fails with a short description when the file cannot be opened.
    static ByteSource File(const QString& path);

    size_t Size() const { return size_; }
    // Bytes [offset, offset + length), fewer at the end of the file: a view into memory, or
    // read into scratch. Safe to call from several threads, each with its own scratch.
    std::string_view Read(size_t offset, size_t length, std::vector<char>& scratch) const;

  private:
    struct Fd;
    std::string_view memory_;
    std::shared_ptr<Fd> fd_;
    size_t size_ = 0;
};

// Calls visit(index, record bytes) for the records [first, last) of `size` bytes each from
// `offset` on, until visit returns false. Returns the index where it stopped: last when every
// record was visited; a record the file no longer holds stops it too (shortened meanwhile).
template <class Visit>
int64_t ForEachRecord(const ByteSource& source, size_t offset, int size, int64_t first,
                      int64_t last, Visit visit) {
    std::vector<char> scratch;
    const int64_t perBlock = std::max<int64_t>(1, (int64_t{1} << 18) / size);
    for (int64_t r = first; r < last; r += perBlock) {
        const int64_t n = std::min(perBlock, last - r);
        const std::string_view block = source.Read(offset + static_cast<size_t>(r) * size,
                                                   static_cast<size_t>(n) * size, scratch);
        const int64_t whole = static_cast<int64_t>(block.size()) / size;
        for (int64_t i = 0; i < whole; ++i)
            if (!visit(r + i, block.data() + i * size)) return r + i;
        if (whole < n) return r + whole;
    }
    return last;
}

// Stores the texts of one column through a small block that stays in the cache, appended to
// the column a few thousand at a time.
class ColumnWriter {
  public:
    explicit ColumnWriter(TextColumn& column) : column_(column) {
        block_.buffer.reserve(kBlock * 24);
        block_.ends.reserve(kBlock);
        block_.values.reserve(kBlock);
    }
    void Add(std::string_view text, float value) {
        block_.Add(text, value);
        if (block_.Size() == kBlock) Flush();
    }
    void Flush() {
        column_.AppendBlock(block_);
        block_.Clear();
    }

  private:
    static constexpr size_t kBlock = 4096;
    TextColumn& column_;
    TextBlock block_;
};

// What decoding a binary data file gives: the whole records counted, the columns sized to
// that count (when it is not 0) and filled up to where decoding stopped, and why it stopped
// early, if it did.
struct BinaryLoad {
    int32_t count = 0;
    int64_t stored = 0;
    TimeColumn Time;
    std::array<TextColumn, 9> values;  // value slot k in values[k - 1]
    QString error;                     // empty when every record was decoded
    bool Ok() const { return error.isEmpty(); }
    TextColumn& Slot(int k) { return values[static_cast<size_t>(k - 1)]; }
    DateTime First() const { return Time(1); }
    DateTime Last() const { return Time(count); }
};

// One column's part of a decoding run: it reads every record itself and stores its texts;
// returns the index of the first record it could not decode (count when none).
using ColumnJob = std::function<int64_t()>;
// How many jobs to split the value columns of a file into: each reads the whole file, so
// not more than the cores can run at once.
int ColumnJobCount(int columns);
// Runs the jobs, on threads of their own when the file is large, and sets load.stored and
// load.error from where they stopped: stopReason tells why a record stops a job (a record
// time past the dates, or the file shortened meanwhile).
void RunColumnJobs(BinaryLoad& load, const std::vector<ColumnJob>& jobs,
                   const std::function<QString(int64_t record)>& stopReason);

// Room for the texts of a column: the mean length of the texts of a few records spread over
// the file, with a margin (the column grows if they were not typical).
size_t EstimateTextBytes(int64_t count, const std::function<size_t(int64_t record)>& length);

// The base time of a LOG file: its name (after the last path separator) begins with
// YYYYMMDDHHMMSS; each group is the number at its start (0 when none), and the date rolls over
// like calendar building does. Fails when the date cannot be built.
DateTime LogBaseTime(const QString& path);

// Date-times that a date can hold: years 100 to 9999.
bool InDateRange(DateTime t);

// Runs work(chunk, first, last) over records [0, count) split into chunks of about equal
// size, on as many threads as pay; returns the number of chunks used. Chunks are numbered in
// record order.
int ParallelChunks(int64_t count,
                   const std::function<void(int chunk, int64_t first, int64_t last)>& work);
// The chunk count ParallelChunks will use for count records.
int ChunkCount(int64_t count);

// Little-endian reads of the file formats.
inline int16_t ReadI16(const char* p) {
    return static_cast<int16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}
inline uint16_t ReadU16(const char* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}
inline int32_t ReadI32(const char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24));
}
double ReadF64(const char* p);

// The number kept beside a value text for plotting.
float PlotFloat(double x);

}  // namespace tv
