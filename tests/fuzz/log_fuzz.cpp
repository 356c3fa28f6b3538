// The LOG decoder and the export of the same bytes: the records whole-counted, each time the base
// plus its offset, each value a text that reads back as its double; the export's lines, read
// back, are the header fields, the title and exactly the decoded records.
#include <QString>
#include <cmath>
#include <cstring>

#include "codepage.h"
#include "export.h"
#include "fuzz_check.h"
#include "load_check.h"
#include "logreader.h"
#include "modeltable.h"
#include "numtext.h"

using namespace tv;
using fuzzcheck::Check;

namespace {

// The model and tag as the open command takes them from the two header fields.
void HeaderOf(std::string_view bytes, QString& model, bool& tagSet) {
    // The model is the text between a leading '[' and the first ']' of the first field. For
    // example, "[ABC]xyz" gives ABC; a field without that form gives an empty model.
    const std::string_view field = bytes.substr(0, kLogFieldSize);
    const size_t close = field.find(']');
    model = !field.empty() && field[0] == '[' && close != std::string_view::npos
                ? FromSystemBytes(field.substr(1, close - 1))
                : QString();
    // The tag is set when the second field holds any non-space byte. An input that ends before
    // that field leaves it empty, so the tag is unset.
    const std::string_view tag =
        bytes.size() > kLogFieldSize ? bytes.substr(kLogFieldSize, kLogFieldSize) : "";
    tagSet = tag.find_first_not_of(' ') != std::string_view::npos;
}

double F64At(std::string_view record, int j) {
    // Each record starts with a 4-byte time offset, followed by 8-byte doubles. For example, value
    // j = 2 is read at bytes 20 to 27.
    return ReadF64(record.data() + 4 + 8 * j);
}

void CheckDecode(std::string_view bytes, const QString& model, bool tagSet, DateTime base,
                 const BinaryLoad& load) {
    const int n = LogValueCount(model, tagSet);
    const size_t size = static_cast<size_t>(LogRecordSize(model, tagSet));
    // The value count and record size depend on both the model and the tag. A trailing partial
    // record is not counted.
    const int64_t whole =
        bytes.size() > kLogHeaderSize ? (bytes.size() - kLogHeaderSize) / size : 0;
    Check(load.count == whole, "whole records counted");
    if (whole == 0) {
        Check(!load.Ok(), "a file without a whole record fails");
        return;
    }
    int64_t stop = whole;
    for (int64_t r = 0; r < whole; ++r) {
        const std::string_view rec = bytes.substr(kLogHeaderSize + r * size, size);
        // The time is the base plus the record's signed 32-bit offset.
        const DateTime t = base + ReadI32(rec.data());
        if (!InDateRange(t)) {
            stop = r;
            break;
        }
        Check(load.Time(r + 1) == t, "record time is base plus offset", r + 1);
        for (int j = 0; j < n; ++j) {
            // Value j + 1 lands in the 1-based slot that SlotOfValue gives for the model, hence
            // the minus one.
            const TextColumn& col = load.values[static_cast<size_t>(SlotOfValue(model, j + 1) - 1)];
            const std::string_view text = col.Text(r + 1);
            const double x = F64At(rec, j);
            // Every text must be a single non-empty token, since the export joins the texts with
            // commas.
            Check(!text.empty() && text.find(' ') == std::string_view::npos &&
                      text.find(',') == std::string_view::npos,
                  "a value text without blanks or commas", r + 1);
            // Non-finite doubles are checked for their text form only. The relative tolerance
            // makes a value of 0 read back exactly.
            if (std::isfinite(x)) {
                const double back = LeadingNumber(text);
                // Fifteen digits of the largest doubles may round past the largest double.
                const bool past = std::isinf(back) && std::fabs(x) > 1.79769313486231e308;
                Check(past || std::fabs(back - x) <= 1e-14 * std::fabs(x),
                      "a value text reads back as its double", r + 1);
            }
        }
    }
    Check(load.stored == stop, "records stored up to the first time past the dates");
    Check(load.Ok() == (stop == whole), "a failure exactly when a record could not be stored");
    // All nine columns are sized to the whole count, and a column that no value maps to must stay
    // empty.
    for (int slot = 1; slot <= 9; ++slot) {
        Check(load.values[static_cast<size_t>(slot - 1)].UBound() == whole, "every column sized");
        bool used = false;
        for (int j = 1; j <= n; ++j) used |= SlotOfValue(model, j) == slot;
        if (!used)
            Check(load.values[static_cast<size_t>(slot - 1)].Filled() == 0, "unused columns empty");
    }
}

// The export read back: two header lines, the title, then one line per stored record.
void CheckExport(std::string_view bytes, const QString& model, bool tagSet, DateTime base,
                 const BinaryLoad& load) {
    std::string out;
    const QString failure =
        ExportLogLines(bytes, model, tagSet, base, [&out](std::string_view text) { out += text; });
    // The export fails exactly when the decoder stopped early on a file that held records.
    Check(failure.isEmpty() == (load.count == 0 || load.Ok()),
          "the export stops where the decoder does");
    // An input shorter than the two header fields is padded with spaces, and each field is written
    // as its own line.
    std::string header(2 * kLogFieldSize, ' ');
    std::memcpy(header.data(), bytes.data(), std::min<size_t>(bytes.size(), header.size()));
    const std::string expectHead =
        header.substr(0, kLogFieldSize) + "\r\n" + header.substr(kLogFieldSize) + "\r\n" +
        ToSystemBytes(ExportTitle(model, tagSet, false)).toStdString() + "\r\n";
    Check(out.compare(0, expectHead.size(), expectHead) == 0, "header fields and title first");
    std::string_view rest = std::string_view(out).substr(expectHead.size());
    const int n = LogValueCount(model, tagSet);
    // With no whole record there are no record lines; otherwise one line follows for each stored
    // record.
    const int64_t records = load.count == 0 ? 0 : load.stored;
    for (int64_t r = 1; r <= records; ++r) {
        const size_t end = rest.find("\r\n");
        Check(end != std::string_view::npos, "the record line is there", r);
        std::string expect = ToSystemBytes(GeneralDateText(load.Time(r))).toStdString();
        for (int j = 0; j < n; ++j) {
            expect += ',';
            expect += load.values[static_cast<size_t>(SlotOfValue(model, j + 1) - 1)].Text(r);
        }
        Check(rest.substr(0, end) == expect, "the record line reads back as decoded", r);
        // The CRLF is skipped, so the next check starts at the next record line.
        rest.remove_prefix(end + 2);
    }
    Check(rest.empty(), "no line after the last record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QString model;
    bool tagSet;
    // The header is read once and used for both bases.
    HeaderOf(bytes, model, tagSet);
    // A base at the end of the dates sends most records past them.
    for (const DateTime base :
         {MakeDateTime(2024, 8, 5, 13, 45, 30), MakeDateTime(9999, 12, 31, 23, 0, 0)}) {
        // Each base is checked three ways: the decode against the bytes, the file decode against
        // the in-memory one, and the export against the decode.
        const BinaryLoad load = DecodeLog(bytes, model, tagSet, base);
        CheckDecode(bytes, model, tagSet, base, load);
        fuzzcheck::CheckSameLoad(
            DecodeLog(fuzzcheck::FileSource(bytes, "data.log"), model, tagSet, base), load);
        CheckExport(bytes, model, tagSet, base, load);
    }
    return 0;
}
