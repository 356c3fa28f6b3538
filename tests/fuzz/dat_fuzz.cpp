// The DAT decoder and the export from its columns: records counted from the header on, times
// by the interval, each value the text of the raw count its block and selector name, every text
// the scaled count rounded and cut to the channel's decimals; the export read back holds the
// title and exactly the decoded records.
#include <QString>
#include <cmath>
#include <regex>

#include "codepage.h"
#include "datreader.h"
#include "export.h"
#include "fuzz_check.h"
#include "load_check.h"
#include "numtext.h"

using namespace tv;
using fuzzcheck::Check;

namespace {

// A value text: the count scaled to the channel's range, rounded half away from zero to whole
// units of the last decimal, shown with the decimals (at most six) and cut, never rounded again.
void CheckValueText(int16_t raw, const DatChannelScale& scale) {
    char text[64];
    const int n = DatValueText(raw, scale, text, sizeof text);
    const std::string s(text, static_cast<size_t>(n));
    // Negative decimals count as none, and at most six are shown, which also picks the pattern
    // from forms.
    const int d = std::max<int>(0, scale.decimals);
    const int shown = std::min(d, 6);
    static const std::regex forms[7] = {
        std::regex("-?[0-9]+\\."),         std::regex("-?[0-9]+\\.[0-9]"),
        std::regex("-?[0-9]+\\.[0-9]{2}"), std::regex("-?[0-9]+\\.[0-9]{3}"),
        std::regex("-?[0-9]+\\.[0-9]{4}"), std::regex("-?[0-9]+\\.[0-9]{5}"),
        std::regex("-?[0-9]+\\.[0-9]{6}")};
    Check(std::regex_match(s, forms[shown]), "value text " + s + " has its decimals");
    // The scaled value is in units of the last decimal. For example, low 0, high 1000 and raw
    // 15001 give 500.033, which rounds to 500 units; with one decimal that is 50.0.
    const double v = scale.low + (scale.high - scale.low) / 30000.0 * raw;
    const double units = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    const double exact = units / std::pow(10.0, d);
    const double back = LeadingNumber(std::string_view(s));
    // Six decimals are written before the cut, which may carry into the last one kept.
    Check(std::fabs(back - exact) <= std::pow(10.0, -shown) * (1 + 1e-9) + 1e-9 * std::fabs(exact),
          "value text " + s + " is its count scaled and rounded");
    // The sign follows v before rounding. For example, v = -0.2 rounds to 0 units, yet its text
    // must still begin with '-'.
    Check((s[0] == '-') == (v < 0), "value text " + s + " keeps the sign of its value");
}

void CheckOutputText(int16_t raw) {
    char text[64];
    const int n = DatOutputText(raw, text, sizeof text);
    const std::string s(text, static_cast<size_t>(n));
    static const std::regex form("-?[0-9]+\\.[0-9]");
    Check(std::regex_match(s, form), "output text " + s + " has one decimal");
    // The output is the raw count as a percent of 30000 with one decimal. For example, 15000 gives
    // 50.0, within 0.05.
    Check(std::fabs(LeadingNumber(std::string_view(s)) - raw / 300.0) <= 0.05 + 1e-9,
          "output text " + s + " is the percent of 30000");
}

std::string ValueOf(int v, const char* record, const DatChannelScale* channel) {
    // Each channel has a 16-byte block in the record. v / 3 picks the block, and v % 3 the value
    // in it. Value 0 is read at offset 0, value 1 at offset 2 or 4 depending on whether byte 12 is
    // nonzero, and value 2 is the output at offset 6. For example, v = 4 reads the second value of
    // the block at offset 16.
    const char* block = record + 16 * (v / 3);
    char text[64];
    int n;
    if (v % 3 == 2) {
        n = DatOutputText(ReadI16(block + 6), text, sizeof text);
    } else {
        const int16_t raw = v % 3 == 0       ? ReadI16(block)
                            : block[12] != 0 ? ReadI16(block + 2)
                                             : ReadI16(block + 4);
        n = DatValueText(raw, channel[v / 3], text, sizeof text);
    }
    return std::string(text, static_cast<size_t>(n));
}

void CheckExport(const DatLoad& load) {
    // QUL220 files have two channels, so six values; every other model has three.
    const int values = load.model == "QUL220" ? 6 : 3;
    // All six columns are passed, but only the first values of them are exported.
    const ExportColumns columns{&load.Time,
                                {&load.values[0], &load.values[1], &load.values[2], &load.values[3],
                                 &load.values[4], &load.values[5]},
                                values,
                                load.count};
    std::string out;
    const QString failure =
        ExportColumnLines(load.model, columns, [&out](std::string_view text) { out += text; });
    Check(failure.isEmpty(), "a whole load exports whole");
    // The expected text is the title line and then one line per record, each ending in CRLF, with
    // the time and then the value texts joined by commas.
    std::string expect = ToSystemBytes(ExportTitle(load.model, false, true)).toStdString() + "\r\n";
    for (int64_t r = 1; r <= load.count; ++r) {
        expect += ToSystemBytes(GeneralDateText(load.Time(r))).toStdString();
        for (int v = 0; v < values; ++v) {
            expect += ',';
            expect += load.values[static_cast<size_t>(v)].Text(r);
        }
        expect += "\r\n";
    }
    Check(out == expect, "the export reads back as the decoded records");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DatLoad load = DecodeDat(bytes);
    // The same bytes read block by block from a file must decode exactly as they do in memory.
    fuzzcheck::CheckSameLoad(DecodeDat(fuzzcheck::FileSource(bytes, "data.dat")), load);
    Check(load.haveModel == (size >= 71), "the model is read when the header holds it");
    // The model is the first six header bytes taken as system code page text.
    if (load.haveModel)
        Check(load.model == FromSystemBytes(bytes.substr(0, 6)), "the model as stored");
    // A trailing partial record is not counted. For example, with 0 whole records past the header
    // the load must fail.
    const int64_t whole = size > kDatHeaderSize ? (size - kDatHeaderSize) / kDatRecordSize : 0;
    // Inputs under 166 bytes or without one whole record must give no records and a failed load.
    if (size < 166 || whole == 0) {
        Check(load.count == 0 && !load.Ok(), "a file without header or record fails");
        return 0;
    }
    Check(load.count == whole, "whole records counted");
    const DatHeader& h = load.header;
    // The raw counts at offsets 0 and 2 of both channels' blocks in the first record are checked
    // for their text form alone, whatever byte 12 selects.
    for (int c = 0; c < 2; ++c)
        for (int16_t raw : {ReadI16(bytes.data() + kDatHeaderSize + 16 * c),
                            ReadI16(bytes.data() + kDatHeaderSize + 16 * c + 2)})
            CheckValueText(raw, h.channel[c]);
    CheckOutputText(ReadI16(bytes.data() + kDatHeaderSize + 6));

    const int values = load.model == "QUL220" ? 6 : 3;
    // stop becomes the first record whose time leaves the date range; the decoder may store only
    // the records before it.
    int64_t stop = whole;
    for (int64_t r = 0; r < whole; ++r) {
        // For example, record r = 2 has the start plus two intervals.
        const DateTime t = h.start + r * h.interval;
        if (!InDateRange(t)) {
            stop = r;
            break;
        }
        Check(load.Time(r + 1) == t, "record time from the start by the interval", r + 1);
        const char* record = bytes.data() + kDatHeaderSize + r * kDatRecordSize;
        for (int v = 0; v < values; ++v)
            Check(load.values[static_cast<size_t>(v)].Text(r + 1) == ValueOf(v, record, h.channel),
                  "a value of the record from its raw count", r + 1);
    }
    // The load is Ok only when every whole record was stored.
    Check(load.stored == stop && load.Ok() == (stop == whole),
          "stored up to the first time past the dates");
    // All six columns are sized to the whole count even for three-value models. The second
    // channel's columns then stay unfilled, and slots 7 to 9 are never sized.
    for (int slot = 1; slot <= 6; ++slot)
        Check(load.values[static_cast<size_t>(slot - 1)].UBound() == whole, "both channels sized");
    if (values == 3)
        for (int slot = 4; slot <= 6; ++slot)
            Check(load.values[static_cast<size_t>(slot - 1)].Filled() == 0, "channel 2 empty");
    for (int slot = 7; slot <= 9; ++slot)
        Check(!load.values[static_cast<size_t>(slot - 1)].Sized(), "channel 3 untouched");
    // The export is checked only for a load that stored every record.
    if (load.Ok()) CheckExport(load);
    return 0;
}
