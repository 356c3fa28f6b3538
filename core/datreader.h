#pragma once
// The DAT data file of the two oldest models: a 512-byte header (model code, start date and
// time as bit fields, sample interval, per-channel range and decimals), then 32-byte records of
// two 16-byte channel blocks of raw counts.
#include <QString>
#include <string_view>

#include "binaryfile.h"

namespace tv {

class CWGraph;

constexpr int kDatHeaderSize = 512;
constexpr int kDatRecordSize = 32;

struct DatChannelScale {
    int16_t high = 0;      // value, in units of the last decimal, of the raw count 30000
    int16_t low = 0;       // value of the raw count 0
    int16_t decimals = 0;  // negative counts as 0
};

struct DatHeader {
    DateTime start = 0;
    int16_t interval = 0;
    DatChannelScale channel[2];
};

// Start date and time of the bit-field words: day 0-4, month 5-8, year-2000 9-15; second 0-5,
// minute 6-11, hour 12-16. Out-of-range months and days roll over.
DateTime DatStartTime(uint16_t dateWord, uint32_t timeWord);

// The display text of a PV or SP raw count: scaled, rounded half away from zero to whole units
// of the last decimal, shown with the channel's decimals ("25." for none). Returns the length;
// plotted, when given, gets the number of the text.
int DatValueText(int16_t raw, const DatChannelScale& scale, char* out, int capacity,
                 float* plotted = nullptr);
// The output text of an MV raw count: percent of 30000 with one decimal.
int DatOutputText(int16_t raw, char* out, int capacity, float* plotted = nullptr);

struct DatLoad : BinaryLoad {
    bool haveModel = false;  // the header was long enough to hold the model code
    QString model;
    DatHeader header;
};

// Decodes a DAT file's bytes: Time and value slots 1 to 6 are sized to the count, channel 2 is
// filled only for QUL220; slots 7 to 9 stay unsized.
DatLoad DecodeDat(const ByteSource& source);
DatLoad DecodeDat(std::string_view bytes);

// Loads the DAT file into set frmNo (its model code included) and draws it on the set's graph;
// on failure logs it and tells the user that the file holds no data or bad data.
void FuncReadDatFile(CWGraph* graph, const QString& path);

}  // namespace tv
