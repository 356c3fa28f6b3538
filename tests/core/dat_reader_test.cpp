/*
 * Tests the DAT decoding functions directly, without a window: the start-time bit fields, the
 * scaled and percent value texts, the set-point selector, which columns each model fills, record
 * counting on cut files and a large decode. Each test builds bytes with the sample-format helpers,
 * runs DecodeDat or a formatter on them, and compares the texts, times and fill counts. As the
 * cases show, a value text is raw / 30000 × (high − low) + low in units of 10^-decimals, and an
 * output text is raw / 300 percent with one decimal.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../tools/sampleformat.h"
#include "datreader.h"

using namespace tv;
using tvsamples::DatBlock;

namespace {

// Only the number of characters the formatter returns is taken from the buffer.
std::string Text(int16_t raw, int16_t high, int16_t low, int16_t decimals) {
    char buf[64];
    const int n = DatValueText(raw, DatChannelScale{high, low, decimals}, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
}

std::string Output(int16_t raw) {
    char buf[64];
    return std::string(buf, static_cast<size_t>(DatOutputText(raw, buf, sizeof buf)));
}

// Channel 2's scale {30000, 0, 0} maps raw counts one to one with no decimals, so raw 2 reads
// "2.".
tvsamples::DatSetup DatSetupOf(const std::string& model, int16_t interval = 10) {
    tvsamples::DatSetup s;
    s.model = model;
    s.dateWord = 0x3105;  // 5 August 2024
    s.timeWord = 0xDB5E;  // 13:45:30
    s.interval = interval;
    s.channel[0] = {1000, -500, 1};
    s.channel[1] = {30000, 0, 0};
    return s;
}

std::string DatBytes(const tvsamples::DatSetup& s, int records) {
    std::string bytes = tvsamples::DatHeader(s);
    // Record r, counted from 0, has these words. Channel 1: PV1 and the first set point at 15000 +
    // 10 r, MV1 at 15000 (50.0 %) and selector 1. Channel 2: PV at r, second set point 7 chosen by
    // selector 0, and MV2 at 30000.
    for (int r = 0; r < records; ++r) {
        const auto raw = static_cast<int16_t>(15000 + 10 * r);
        tvsamples::AppendDatRecord(bytes, {raw, raw, 0, 15000, 1},
                                   {static_cast<int16_t>(r), 0, 7, 30000, 0});
    }
    return bytes;
}

}  // namespace

TEST(DatHeader, StartDateAndTimeBitFields) {
    // Bytes 05 31 and 5E DB 00, little-endian.
    EXPECT_EQ(DatStartTime(0x3105, 0x00DB5E), MakeDateTime(2024, 8, 5, 13, 45, 30));
    // The 0xFFFF case shows the date word's layout: year 2000 plus the top seven bits, then four
    // bits of month and five of day (127, 15, 31). Fields out of range roll over: month 15 of 2127
    // is March 2128, month 0 is the December before, and day 0 is the last day of the previous
    // month.
    struct Case {
        uint16_t date;
        DateTime expected;
    } cases[] = {
        {tvsamples::DatDateWord(2009, 1, 31), MakeDateTime(2009, 1, 31, 0, 0, 0)},
        {tvsamples::DatDateWord(2100, 2, 1), MakeDateTime(2100, 2, 1, 0, 0, 0)},
        {0xFFFF, MakeDateTime(2127, 15, 31, 0, 0, 0)},  // month 15 rolls into 2128
        {tvsamples::DatDateWord(2024, 0, 5), MakeDateTime(2023, 12, 5, 0, 0, 0)},  // month 0
        {tvsamples::DatDateWord(2024, 3, 0), MakeDateTime(2024, 2, 29, 0, 0, 0)},  // day 0
    };
    for (const Case& c : cases) EXPECT_EQ(DatStartTime(c.date, 0), c.expected) << c.date;
    // Bits 17 to 23 of the time word are not used; hour 31, minute and second 63 add up.
    EXPECT_EQ(DatStartTime(0x3105, 0xFE0000 | tvsamples::DatTimeWord(1, 2, 3)),
              MakeDateTime(2024, 8, 5, 1, 2, 3));
    // The time word holds five bits of hour and six each of minute and second, which 0x1FFFF sets
    // to their maxima. The expectation carries the overflow past the day rather than rejecting it.
    EXPECT_EQ(DatStartTime(0x3105, 0x1FFFF), MakeDateTime(2024, 8, 5, 31, 63, 63));
}

TEST(DatValueText, ScalesRoundsHalfAwayAndCutsToTheDecimals) {
    // Worked case: raw 15010 on low -500 and high 1000 gives 15010 / 30000 × 1500 − 500 = 250.5
    // tenths, which rounds away from zero to 25.1.
    struct Case {
        int16_t raw, high, low, decimals;
        const char* text;
    } cases[] = {
        {15000, 1000, -500, 1, "25.0"},     {15010, 1000, -500, 1, "25.1"},
        {0, 1000, -500, 1, "-50.0"},        {30000, 1000, -500, 1, "100.0"},
        {25, 30000, 0, 0, "25."},         // no decimals: the point stays
        {9000, 1, -1, 1, "-0.0"},         // -0.4 units keeps its sign
        {31000, 1000, -500, 1, "105.0"},  // past the range high, no limit
        {-30000, 1000, -500, 1, "-200.0"},  {12345, 30000, 0, 3, "12.345"},
        {12000, 30000, 0, 7, "0.001200"},  // more than six decimals keeps six
        {12345, 30000, 0, -2, "12345."},   // negative decimals count as none
        {123, 30000, 0, 32767, "0.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.raw, c.high, c.low, c.decimals), c.text)
            << c.raw << " " << c.high << " " << c.low << " " << c.decimals;
    // Outputs are raw / 300 percent: 15000 gives 50.0 and -3000 gives -10.0.
    EXPECT_EQ(Output(15000), "50.0");
    EXPECT_EQ(Output(30000), "100.0");
    EXPECT_EQ(Output(0), "0.0");
    EXPECT_EQ(Output(-3000), "-10.0");
}

TEST(DatOutputText, HalvesOfATenthRoundAwayFromZero) {
    // 15 counts are 0.05 %: every count of 30 n + 15 lies halfway between two tenths.
    struct Case {
        int16_t raw;
        const char* text;
    } cases[] = {
        {15, "0.1"},      {45, "0.2"},     {75, "0.3"},      {915, "3.1"},
        {1065, "3.6"},    {15015, "50.1"}, {29985, "100.0"}, {30015, "100.1"},
        {32745, "109.2"}, {-45, "-0.2"},   {-915, "-3.1"},   {-32745, "-109.2"},
        {44, "0.1"},      {46, "0.2"},     {-1, "-0.0"},  // near a half, and a sign kept
    };
    for (const Case& c : cases) EXPECT_EQ(Output(c.raw), c.text) << c.raw;
    // Every half within the counts a record can hold, and its plotted value with it.
    for (int n = 0; 30 * n + 15 <= 32767; ++n) {
        const int tenths = n + 1;
        const std::string up = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        for (int sign : {1, -1}) {
            const auto raw = static_cast<int16_t>(sign * (30 * n + 15));
            char buf[64];
            float plotted = 0;
            const int len = DatOutputText(raw, buf, sizeof buf, &plotted);
            EXPECT_EQ(std::string(buf, static_cast<size_t>(len)), (sign < 0 ? "-" : "") + up)
                << raw;
            // The value handed back for plotting is the rounded one, so the plot and the text
            // agree.
            EXPECT_FLOAT_EQ(plotted, static_cast<float>(sign * tenths / 10.0)) << raw;
        }
    }
}

TEST(DatDecode, SetPointWordBySelectorPerRecordAndChannel) {
    auto s = DatSetupOf("QUL220");
    std::string bytes = tvsamples::DatHeader(s);
    // On channel 1, selector 0 takes the third word (15000, 25.0) and any other selector the
    // second (30000, 100.0). Channel 2's selector is 1 only on the first record, so it reads the
    // second word (100) there and the third (200) afterwards.
    for (uint8_t select : {0, 1, 2, 255})
        tvsamples::AppendDatRecord(bytes, {0, 30000, 15000, 0, select},
                                   {0, 100, 200, 0, static_cast<uint8_t>(select == 0)});
    const DatLoad load = DecodeDat(bytes);
    ASSERT_TRUE(load.Ok());
    const char* ch1[] = {"25.0", "100.0", "100.0", "100.0"};
    const char* ch2[] = {"100.", "200.", "200.", "200."};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(load.values[1].Text(r), ch1[r - 1]) << r;  // SP1
        EXPECT_EQ(load.values[4].Text(r), ch2[r - 1]) << r;  // SP2
    }
}

TEST(DatDecode, ColumnsTimesAndModels) {
    // Three records at the default 10-second interval: record 3 is 20 s after the start.
    const DatLoad two = DecodeDat(DatBytes(DatSetupOf("QUL220"), 3));
    ASSERT_TRUE(two.Ok());
    EXPECT_EQ(two.model, "QUL220");
    ASSERT_EQ(two.count, 3);
    EXPECT_EQ(two.Time(1), MakeDateTime(2024, 8, 5, 13, 45, 30));
    EXPECT_EQ(two.Time(3), MakeDateTime(2024, 8, 5, 13, 45, 50));
    // values[0] to values[5] are PV1, SP1, MV1, PV2, SP2 and MV2, the order in which the memory
    // export copies them.
    EXPECT_EQ(two.values[0].Text(2), "25.1");  // PV1: 15010 raw with the channel-1 scale
    EXPECT_EQ(two.values[2].Text(2), "50.0");  // MV1
    EXPECT_EQ(two.values[3].Text(3), "2.");    // PV2 with the channel-2 scale
    EXPECT_EQ(two.values[5].Text(3), "100.0");
    EXPECT_FLOAT_EQ(two.values[0].Value(2), 25.1f);
    EXPECT_FALSE(two.values[6].Sized());  // channel 3 is not touched

    // QUL210 and a code of neither model fill channel 1 only; channel 2 is sized and empty.
    for (const char* model : {"QUL210", "XYZ999"}) {
        const DatLoad one = DecodeDat(DatBytes(DatSetupOf(model), 3));
        ASSERT_TRUE(one.Ok());
        EXPECT_EQ(one.model, model);
        EXPECT_EQ(one.values[0].Filled(), 3);
        EXPECT_EQ(one.values[3].UBound(), 3);
        EXPECT_EQ(one.values[3].Filled(), 0);
    }

    const DateTime start = MakeDateTime(2024, 8, 5, 13, 45, 30);
    // The interval is signed. 0 gives every record the start time, and -60 runs the times
    // backwards.
    for (int16_t interval : {0, -60}) {
        const DatLoad load = DecodeDat(DatBytes(DatSetupOf("QUL210", interval), 3));
        EXPECT_EQ(load.Time(1), start);
        EXPECT_EQ(load.Time(3), start + 2 * interval);
    }
}

TEST(DatDecode, WholeRecordsOnlyAndShortFiles) {
    for (const char* model : {"QUL210", "QUL220"}) {
        SCOPED_TRACE(model);
        // After four records come 20 stray bytes, fewer than a record. The count stays 4 and the
        // load still succeeds.
        std::string bytes = DatBytes(DatSetupOf(model), 4);
        EXPECT_EQ(DecodeDat(bytes).count, 4);
        bytes.append(20, '\x01');  // a last record cut short is not a record
        const DatLoad load = DecodeDat(bytes);
        EXPECT_TRUE(load.Ok());
        EXPECT_EQ(load.count, 4);
    }
    struct Case {
        size_t size;
        bool haveModel;
    } cases[] = {{0, false}, {70, false}, {71, true}, {165, true}, {512, true}, {543, true}};
    // The full string is one header plus one record. Every cut in the cases fails, and the model
    // counts as read from 71 bytes on. Time stays unsized on failure, so no partial time column is
    // left.
    const std::string full = DatBytes(DatSetupOf("QUL220"), 1);
    for (const Case& c : cases) {
        const DatLoad load = DecodeDat(std::string_view(full).substr(0, c.size));
        EXPECT_FALSE(load.Ok()) << c.size;
        EXPECT_EQ(load.count, 0) << c.size;
        EXPECT_EQ(load.haveModel, c.haveModel) << c.size;
        EXPECT_FALSE(load.Time.Sized());
    }
}

TEST(DatDecode, ManyRecordsDecodeInFileOrder) {
    // Enough records for the columns to be decoded side by side.
    const int n = 60000;
    // With interval 1, record r is r − 1 seconds after the start.
    const DatLoad load = DecodeDat(DatBytes(DatSetupOf("QUL220", 1), n));
    ASSERT_TRUE(load.Ok());
    ASSERT_EQ(load.count, n);
    for (int r : {1, 2, 30000, n}) {
        char pv[64];
        // These are the same int16_t casts DatBytes makes, so raw values past 32767 compare equal
        // on both sides.
        const auto raw = static_cast<int16_t>(15000 + 10 * (r - 1));
        const int len = DatValueText(raw, DatChannelScale{1000, -500, 1}, pv, sizeof pv);
        EXPECT_EQ(load.values[0].Text(r), std::string(pv, static_cast<size_t>(len))) << r;
        EXPECT_EQ(load.values[3].Text(r), std::to_string(static_cast<int16_t>(r - 1)) + ".") << r;
        EXPECT_EQ(load.Time(r), MakeDateTime(2024, 8, 5, 13, 45, 30) + (r - 1));
    }
    // All six columns are filled to n, so no column stops short of the others.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(load.values[k].Filled(), n) << k;
}
