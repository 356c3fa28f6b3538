/*
 * Tests the binary LOG decoding without any window. LogBaseTime takes the base time from the
 * fourteen digits at the start of the file name; DecodeLog skips an 80-byte header and reads whole
 * records, each a 4-byte signed second offset followed by 8 bytes per value, and stores each
 * value's text and number in the slot column SlotOfValue names. BinaryLoad carries the record
 * count, the times, nine value columns and an Ok flag, while stored counts the records actually
 * kept.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "../../tools/sampleformat.h"
#include "logreader.h"
#include "modeltable.h"
#include "numtext.h"

using namespace tv;

namespace {

// A LOG file of `records` records of n values; value j of record r is r + j / 10.
std::string LogBytes(const std::string& model, const std::string& tag, int n, int records,
                     int32_t step = 1) {
    // The header alone, before any record, is built from model and tag.
    std::string bytes = tvsamples::LogHeader(model, tag);
    for (int r = 0; r < records; ++r) {
        std::vector<double> v;
        // Value j of record r is r + j / 10, so the first value of record 4 is 3.1.
        for (int j = 1; j <= n; ++j) v.push_back(r + j / 10.0);
        tvsamples::AppendLogRecord(bytes, r * step, v.data(), n);
    }
    return bytes;
}

const DateTime kBase = MakeDateTime(2025, 1, 2, 3, 4, 5);

}  // namespace

TEST(LogBaseTime, FromTheFourteenDigitsOfTheFileName) {
    // Windows and POSIX paths both work, and text after the digits in the name is ignored.
    EXPECT_EQ(LogBaseTime("C:\\DATA\\20250102030405.LOG"), kBase);
    EXPECT_EQ(LogBaseTime("/home/u/logs/20250102030405_QUL4400.LOG"), kBase);
    // Month 13 and day 0 roll over like calendar building.
    EXPECT_EQ(LogBaseTime("20241301000000.LOG"), MakeDateTime(2024, 13, 1, 0, 0, 0));
    // Day 0 of a month falls back to the last day of the month before, here the 29th.
    EXPECT_EQ(LogBaseTime("20240300120000.LOG"), MakeDateTime(2024, 2, 29, 12, 0, 0));
    // Only the name counts, not digits in the folders.
    EXPECT_THROW(LogBaseTime("/20250102030405/DATA.LOG"), RuntimeError);
    // A name without the digits is refused with RuntimeError.
    EXPECT_THROW(LogBaseTime("CH1.LOG"), RuntimeError);
}

TEST(LogDecode, RecordTimeIsBasePlusSignedOffset) {
    std::string bytes = tvsamples::LogHeader("QUL4100", "CH1");
    const double v[3] = {1, 2, 3};
    // Offsets are signed seconds: 3600 is one hour later, -5 five seconds earlier and 0 the base
    // itself.
    for (int32_t offset : {3600, -5, 0}) tvsamples::AppendLogRecord(bytes, offset, v, 3);
    const BinaryLoad load = DecodeLog(bytes, "QUL4100", true, kBase);
    ASSERT_TRUE(load.Ok());
    ASSERT_EQ(load.count, 3);
    EXPECT_EQ(load.Time(1), MakeDateTime(2025, 1, 2, 4, 4, 5));
    EXPECT_EQ(load.Time(2), MakeDateTime(2025, 1, 2, 3, 4, 0));
    EXPECT_EQ(load.First(), load.Time(1));  // first and last in file order
    // Last is the time of the last record in file order, not the latest time, so it is the base
    // from offset 0.
    EXPECT_EQ(load.Last(), kBase);
}

TEST(LogDecode, RecordSizeAndSlotsByModelAndTag) {
    struct Case {
        const char* model;
        bool tagSet;
        int values;
    } cases[] = {
        {"QUL4100", true, 3},      {"QUL4100", false, 6},    {"QUL4200", true, 3},
        {"QUL4200", false, 6},     {"QUL4100-R7", true, 4},  {"QUL4100-R7", false, 4},
        {"QUL4300", true, 6},      {"QUL230", false, 6},     {"QUL4400", true, 9},
        {"QUL4400", false, 9},     {"QUL4500", true, 3},     {"QUL4500", false, 9},
        {"QUL4500-R11", false, 3}, {"QUL4500-R12", true, 3}, {"QUL9999", false, 3},
        {"qul4400", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.tagSet ? " tag" : " all"));
        // Each record is a 4-byte offset plus 8 bytes per value; QUL9999 and the lowercase code
        // fall back to 3 values, 28 bytes.
        EXPECT_EQ(LogRecordSize(c.model, c.tagSet), 4 + 8 * c.values);
        const BinaryLoad load = DecodeLog(LogBytes(c.model, c.tagSet ? "CH2" : "", c.values, 4),
                                          c.model, c.tagSet, kBase);
        ASSERT_TRUE(load.Ok());
        ASSERT_EQ(load.count, 4);
        // With step 1 the fourth record lies 3 seconds after the base.
        EXPECT_EQ(load.Time(4), kBase + 3);
        // Every slot column is sized; the ones the record does not fill stay empty.
        for (int slot = 1; slot <= 9; ++slot) ASSERT_EQ(load.values[slot - 1].UBound(), 4);
        for (int j = 1; j <= c.values; ++j) {
            const TextColumn& col = load.values[SlotOfValue(c.model, j) - 1];
            // Record 4 has r = 3, so value j is 3 + j / 10 and its text must match ValueText15 of
            // that number.
            EXPECT_EQ(col.Text(4), ValueText15(3 + j / 10.0).toStdString()) << "value " << j;
            EXPECT_FLOAT_EQ(col.Value(4), 3 + j / 10.0);
        }
        int filled = 0;
        // Counts the fully filled columns; it must equal the value count, so each value lands in
        // exactly one slot.
        for (const TextColumn& col : load.values) filled += col.Filled() == 4;
        EXPECT_EQ(filled, c.values);
    }
}

TEST(LogDecode, FourValueVariantKeepsItsFourthValueInMV2) {
    const BinaryLoad load = DecodeLog(LogBytes("QUL4100-R7", "", 4, 2), "QUL4100-R7", false, kBase);
    ASSERT_TRUE(load.Ok());
    EXPECT_EQ(load.values[5].Text(2), "1.4");  // slot 6 = MV2
    EXPECT_EQ(load.values[3].Filled(), 0);     // PV2 empty
    EXPECT_EQ(load.values[4].Filled(), 0);     // SP2 empty
}

TEST(LogDecode, WholeRecordsFromTheEndOfTheHeader) {
    // Three-value records of 28 bytes: five of them make a 220-byte file, every one loads.
    struct Case {
        int records;
        int extraBytes;
        int expected;
    } cases[] = {{1, 0, 1}, {5, 0, 5}, {6, 0, 6}, {5, 27, 5}, {0, 27, 0}, {0, 0, 0}};
    // 80 header bytes plus 28 per record: 27 trailing bytes are one short of a record, so 5
    // records plus 27 still load 5, and 0 plus 27 loads none and is not Ok.
    for (const Case& c : cases) {
        std::string bytes = LogBytes("QUL4100", "CH1", 3, c.records);
        bytes.append(static_cast<size_t>(c.extraBytes), '\x7F');  // a record cut short
        const BinaryLoad load = DecodeLog(bytes, "QUL4100", true, kBase);
        EXPECT_EQ(load.count, c.expected) << bytes.size() << " bytes";
        EXPECT_EQ(load.Ok(), c.expected > 0);
        if (c.expected > 0) {
            // Slot 1 of the last record holds its index minus one plus 0.1, so five records end
            // with "4.1".
            EXPECT_EQ(load.values[0].Text(c.expected), std::to_string(c.expected - 1) + ".1");
        }
    }
    // Shorter than the header, empty, garbage: no record, no crash.
    for (const std::string& bytes : {std::string(), std::string(79, 'x'), std::string(80, '\0')}) {
        const BinaryLoad load = DecodeLog(bytes, "QUL4400", false, kBase);
        EXPECT_EQ(load.count, 0);
        EXPECT_FALSE(load.Ok());
        // A failed decode leaves Time unsized, not merely empty.
        EXPECT_FALSE(load.Time.Sized());
    }
    // 2 nine-value records (232 bytes) load 2.
    EXPECT_EQ(DecodeLog(LogBytes("QUL4400", "", 9, 2), "QUL4400", false, kBase).count, 2);
}

TEST(LogDecode, ValueTextsAreLocaleFreeWithFifteenDigits) {
    std::string bytes = tvsamples::LogHeader("QUL4500", "CH3");
    const double v[3] = {25.5, 100, -3.25};
    const double w[3] = {0.1 + 0.2, 1.0 / 3.0, -0.0};
    const double x[3] = {1e20, 123456789.125, 0.000015};
    // All three records share offset 0; only the value texts are checked.
    for (const double* r : {v, w, x}) tvsamples::AppendLogRecord(bytes, 0, r, 3);
    const BinaryLoad load = DecodeLog(bytes, "QUL4500", true, kBase);
    ASSERT_EQ(load.count, 3);
    auto text = [&](int r, int slot) { return std::string(load.values[slot - 1].Text(r)); };
    EXPECT_EQ(text(1, 1), "25.5");
    EXPECT_EQ(text(1, 2), "100");
    EXPECT_EQ(text(1, 3), "-3.25");
    EXPECT_EQ(text(2, 1), "0.3");
    EXPECT_EQ(text(2, 2), "0.333333333333333");
    EXPECT_EQ(text(2, 3), "0");
    // Large magnitudes switch to exponent form, while 0.000015 stays in fixed form.
    EXPECT_EQ(text(3, 1), "1e+20");
    EXPECT_EQ(text(3, 2), "123456789.125");
    EXPECT_EQ(text(3, 3), "0.000015");
}

TEST(LogDecode, StopsAtARecordTimeBeyondTheDates) {
    // A base time late in year 9999: the third record's offset leaves the date range.
    const DateTime late = MakeDateTime(9999, 12, 31, 23, 59, 0);
    std::string bytes = tvsamples::LogHeader("QUL4100", "CH1");
    const double v[3] = {1, 2, 3};
    // Offsets 0 and 59 stay within the last minute of the date range, 60 passes its end, so
    // decoding stops there: four records counted, two stored, Ok false.
    for (int32_t offset : {0, 59, 60, 1}) tvsamples::AppendLogRecord(bytes, offset, v, 3);
    const BinaryLoad load = DecodeLog(bytes, "QUL4100", true, late);
    EXPECT_FALSE(load.Ok());
    EXPECT_EQ(load.count, 4);
    EXPECT_EQ(load.stored, 2);
    EXPECT_EQ(load.values[0].Filled(), 2);
}

TEST(LogDecode, ManyRecordsDecodeInFileOrder) {
    // Enough records to be decoded in several parts; their order and count must hold.
    const int n = 100000;
    const BinaryLoad load = DecodeLog(LogBytes("QUL4300", "", 6, n, 2), "QUL4300", false, kBase);
    ASSERT_TRUE(load.Ok());
    ASSERT_EQ(load.count, n);
    // Records are 2 seconds apart and slot 6 holds the sixth value r - 1 + 0.6; indices are spread
    // over the whole file, ends included.
    for (int r : {1, 2, 32769, 50001, n - 1, n}) {
        EXPECT_EQ(load.Time(r), kBase + 2 * (r - 1));
        EXPECT_EQ(load.values[5].Text(r), ValueText15(r - 1 + 0.6).toStdString());
    }
    EXPECT_EQ(load.values[5].Filled(), n);
}
