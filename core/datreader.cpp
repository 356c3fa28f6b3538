#include "datreader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "binaryview.h"
#include "codepage.h"
#include "cwgraph.h"
#include "modDefine.h"
#include "modeltable.h"
#include "numtext.h"

namespace tv {
namespace {

constexpr int kHeaderBytesRead = 166;  // the last header field read ends here

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double Pow10(int n) {
    return n < 23 ? kPow10[n] : std::pow(10.0, n);
}

// A text of x with a fixed number of decimals (0..6), correctly rounded, "-" kept for a
// negative x that rounds to zero. scaled is |x| x 10^decimals as a whole number, or -1 when
// the general conversion wrote the text.
struct FixedText {
    int length;
    int64_t scaled;
};

FixedText Fixed(double x, int decimals, char* out, int capacity) {
    const double q = std::fabs(x * kPow10[decimals]);
    // The product is off by at most half a unit in its last place: away from a tie between two
    // integers its rounding is that of the exact value, which the general conversion gives.
    if (q < 1e15) {
        const auto whole = static_cast<uint64_t>(q);
        const double fraction = q - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) > 1e-15 * (q + 1)) {
            const uint64_t m = whole + (fraction > 0.5);
            const int n = ScaledText(m, decimals, std::signbit(x), out, capacity);
            if (n == 0) return {0, -1};
            return {n, static_cast<int64_t>(m)};
        }
    }
    const auto r = std::to_chars(out, out + capacity, x, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return {0, -1};
    return {static_cast<int>(r.ptr - out), -1};
}

// The plotted number of a text that Fixed wrote and that was cut to keep decimals.
float PlotOf(const FixedText& f, int decimals, int keep, bool negative, const char* text,
             int length) {
    if (f.scaled < 0) return PlotValueOf(std::string_view(text, static_cast<size_t>(length)));
    const double v = static_cast<double>(f.scaled / static_cast<int64_t>(kPow10[decimals - keep])) /
                     kPow10[keep];
    return static_cast<float>(negative ? -v : v);
}

}  // namespace

DateTime DatStartTime(uint16_t dateWord, uint32_t timeWord) {
    const int day = dateWord & 0x1F;
    const int month = (dateWord >> 5) & 0x0F;
    const int year = 2000 + (dateWord >> 9);
    const int second = timeWord & 0x3F;
    const int minute = (timeWord >> 6) & 0x3F;
    const int hour = (timeWord >> 12) & 0x1F;
    return MakeDateTime(year, month, day, hour, minute, second);
}

int DatValueText(int16_t raw, const DatChannelScale& scale, char* out, int capacity,
                 float* plotted) {
    const double high = scale.high, low = scale.low;
    const int decimals = scale.decimals < 0 ? 0 : scale.decimals;
    const double v = low + (high - low) / 30000.0 * raw;
    const double t = v >= 0 ? v + 0.5 : v - 0.5;
    const double u = t / Pow10(decimals);
    const FixedText f = Fixed(u, 6, out, capacity);
    if (f.length == 0) return 0;
    // Cut after the decimals without rounding again; the point stays when there are none.
    const int keep = std::min(decimals, 6);
    const int n = f.length - (6 - keep);
    if (plotted != nullptr) *plotted = PlotOf(f, 6, keep, std::signbit(u), out, n);
    return n;
}

int DatOutputText(int16_t raw, char* out, int capacity, float* plotted) {
    const double x = raw / 30000.0 * 100.0;
    // "##0.0" rounds the decimal value: 45 counts are 0.15 and show 0.2.
    FixedText f{0, -1};
    f.length = HalfAwayText(x, 1, out, capacity, &f.scaled);
    if (plotted != nullptr) *plotted = PlotOf(f, 1, 1, std::signbit(x), out, f.length);
    return f.length;
}

DatLoad DecodeDat(const ByteSource& source) {
    DatLoad load;
    std::vector<char> scratch;
    const std::string_view header = source.Read(0, kDatHeaderSize, scratch);
    const char* b = header.data();
    if (header.size() < 71) {
        load.error = "The file is too short for its header";
        return load;
    }
    const uint32_t timeWord = static_cast<uint8_t>(b[68]) | (static_cast<uint8_t>(b[69]) << 8) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(b[70])) << 16);
    load.header.start = DatStartTime(ReadU16(b + 64), timeWord);
    load.model = FromSystemBytes(header.substr(0, 6));
    load.haveModel = true;
    if (header.size() < static_cast<size_t>(kHeaderBytesRead)) {
        load.error = "The file is too short for its header";
        return load;
    }
    load.header.interval = ReadI16(b + 72);
    for (int c = 0; c < 2; ++c) {
        const char* s = b + 128 + 32 * c;
        load.header.channel[c] = {ReadI16(s), ReadI16(s + 2), ReadI16(s + 4)};
    }

    const size_t size = source.Size();
    const int64_t count =
        size > kDatHeaderSize ? static_cast<int64_t>((size - kDatHeaderSize) / kDatRecordSize) : 0;
    if (count == 0) {
        load.error = "The file holds no whole record";
        return load;
    }
    if (count > std::numeric_limits<int32_t>::max()) {
        load.error = "Overflow";
        return load;
    }
    load.count = static_cast<int32_t>(count);

    const DatHeader& h = load.header;
    auto timeOf = [&](int64_t r) { return h.start + r * h.interval; };
    // Value v (0..5) of a record as text: channel v / 3, and of its block 0 PV, 1 SP by the
    // selector, 2 MV.
    auto text = [&](int v, const char* record, char* out, int capacity, float* plotted) {
        const char* block = record + 16 * (v / 3);
        const DatChannelScale& scale = h.channel[v / 3];
        switch (v % 3) {
            case 0:
                return DatValueText(ReadI16(block), scale, out, capacity, plotted);
            case 1:
                return DatValueText(block[12] != 0 ? ReadI16(block + 2) : ReadI16(block + 4), scale,
                                    out, capacity, plotted);
            default:
                return DatOutputText(ReadI16(block + 6), out, capacity, plotted);
        }
    };
    const int channels = DatChannelCount(load.model);
    const int values = 3 * channels;
    // Jobs of a few values each, the first with the times too, as in the LOG reader.
    const int jobCount = ColumnJobCount(values);
    std::vector<ColumnJob> jobs;
    for (int job = 0; job < jobCount; ++job) {
        jobs.push_back([&, job] {
            const int first = values * job / jobCount, last = values * (job + 1) / jobCount;
            if (job == 0) {
                load.Time.Redim(count);
                DateTime* times = load.Time.data();
                for (int64_t r = 0; r < count; ++r) times[r] = timeOf(r);
            }
            std::vector<char> buffer;
            char out[64];
            std::vector<ColumnWriter> writers;
            writers.reserve(static_cast<size_t>(last - first));
            for (int v = first; v < last; ++v) {
                TextColumn& column = load.Slot(v + 1);
                column.Redim(count);
                column.ReserveBytes(EstimateTextBytes(count, [&](int64_t r) {
                    const std::string_view rec =
                        source.Read(kDatHeaderSize + static_cast<size_t>(r) * kDatRecordSize,
                                    kDatRecordSize, buffer);
                    return rec.size() == kDatRecordSize
                               ? static_cast<size_t>(text(v, rec.data(), out, sizeof out, nullptr))
                               : 0;
                }));
                writers.emplace_back(column);
            }
            const int64_t stop = ForEachRecord(
                source, kDatHeaderSize, kDatRecordSize, 0, count, [&](int64_t r, const char* p) {
                    if (!InDateRange(timeOf(r))) return false;
                    for (int v = first; v < last; ++v) {
                        float plotted = 0;
                        const int n = text(v, p, out, sizeof out, &plotted);
                        const std::string_view t(out, static_cast<size_t>(n));
                        writers[static_cast<size_t>(v - first)].Add(t, plotted);
                    }
                    return true;
                });
            for (ColumnWriter& w : writers) w.Flush();
            return stop;
        });
    }
    // Both models size the columns of channel 2; a one-channel file leaves them empty.
    for (int slot = 3 * channels + 1; slot <= 6; ++slot) load.Slot(slot).Redim(count);
    RunColumnJobs(load, jobs, [&](int64_t r) {
        return InDateRange(timeOf(r)) ? QString("Input past end of file")
                                      : QString("Invalid procedure call or argument");
    });
    if (!load.Ok())
        std::fill(load.Time.data() + load.stored, load.Time.data() + count, DateTime{0});
    return load;
}

DatLoad DecodeDat(std::string_view bytes) {
    return DecodeDat(ByteSource::Memory(bytes));
}

void FuncReadDatFile(CWGraph* graph, const QString& path) {
    const int k = frmNo;
    GraphWindowFace* window = frmObject(k);
    RunBinaryLoad(window, [&] {
        if (graph == nullptr) Fail("Object variable not set");
        BeginBinaryLoad(window, graph);
        RecCount(k) = 0;
        DatLoad load = DecodeDat(ByteSource::File(path));
        if (load.haveModel) ModelName(k) = load.model;
        RecCount(k) = load.count;
        if (load.count == 0) Fail(load.error.toStdString());  // nothing sized, nothing drawn
        WindowData& d = DataRec(k);
        TakeColumns(d, load, 6);  // both models size channel 2; channel 3 is not touched
        graph->SetChartLength(load.count);
        const QString& model = ModelName(k);
        if (PlotsFourFiveOnAxis3(model, DatValueCount(model))) {
            graph->Plots(4).SetYAxis(3);
            graph->Plots(5).SetYAxis(3);
        }
        if (!load.Ok()) Fail(load.error.toStdString());

        TimeFirst(k) = load.First();
        TimeLast(k) = load.Last();
        ShowTimeRange(window, graph, TimeFirst(k), TimeLast(k));
        const int plots = DatValueCount(model);  // 0 for a code of neither model
        for (int p = 1; p <= plots; ++p) graph->Plots(p).ChartXvsY(d.Time, SlotColumn(d, p));
        EndBinaryLoad(window);
    });
}

}  // namespace tv
