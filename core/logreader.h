#pragma once
// The LOG data file: an 80-byte header of two 40-byte text fields (model in brackets, channel
// tag), then fixed-size records of a signed 32-bit second offset and n little-endian doubles.
#include <QString>
#include <string_view>

#include "binaryfile.h"

namespace tv {

class CWGraph;

constexpr int kLogHeaderSize = 80;
constexpr int kLogFieldSize = 40;

// Bytes per record: 4 + 8 n, n by model and channel tag.
int LogRecordSize(const QString& model, bool tagSet);
// Whole records in a file of this size; a trailing piece of a record does not count.
int64_t LogRecordCount(size_t fileSize, int recordSize);

// Decodes the records of a LOG file's bytes into the ten columns (all sized to the count;
// value j goes to the slot the model table gives). Record time = base + offset seconds.
BinaryLoad DecodeLog(const ByteSource& source, const QString& model, bool tagSet, DateTime base);
BinaryLoad DecodeLog(std::string_view bytes, const QString& model, bool tagSet, DateTime base);

// Loads the LOG file into set frmNo and draws it on the set's graph; on failure logs it and
// tells the user that the file holds no data or bad data.
void FuncReadFile(CWGraph* graph, const QString& path);

}  // namespace tv
