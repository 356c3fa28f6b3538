#pragma once
// What the binary readers and the export share: the whole file in memory, the base time that a
// LOG file's name carries, and running the decoding on every core.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "column.h"
#include "datetime.h"

namespace tv {

// A file's bytes, read with one large read (no zero-filling of the buffer first).
class FileBytes {
  public:
    std::string_view View() const { return {data_.get(), size_}; }
    size_t Size() const { return size_; }
    friend FileBytes ReadWholeFile(const QString& path);

  private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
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

// Fails with a short description when the file cannot be opened or read.
FileBytes ReadWholeFile(const QString& path);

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

// Per chunk and per value column, the texts of one decoding run, with where a chunk met a
// record it could not decode. Finish appends them to the columns in record order (columns in
// parallel) up to the first such record.
class ChunkedTexts {
  public:
    ChunkedTexts(int chunks, int columns);
    TextBlock& Block(int chunk, int column) { return blocks_[chunk * columns_ + column]; }
    void StopAt(int chunk, int64_t record) { stopAt_[static_cast<size_t>(chunk)] = record; }
    // Sets load.stored (and load.error at a stop), and moves the blocks into the columns
    // (column i gets Block(., i)); times after a stop are cleared.
    void Finish(BinaryLoad& load, const std::vector<TextColumn*>& columns);

  private:
    int chunks_, columns_;
    std::vector<TextBlock> blocks_;
    std::vector<int64_t> stopAt_;
};

}  // namespace tv
