#include "datreader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "binaryview.h"
#include "codepage.h"
#include "cwgraph.h"
#include "modDefine.h"
#include "modeltable.h"

namespace tv {
namespace {

constexpr int kHeaderBytesRead = 166;  // the last header field read ends here

int Fixed(double x, int decimals, char* out, int capacity) {
    const auto r = std::to_chars(out, out + capacity, x, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return 0;
    return static_cast<int>(r.ptr - out);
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

int DatValueText(int16_t raw, const DatChannelScale& scale, char* out, int capacity) {
    const double high = scale.high, low = scale.low;
    const int decimals = scale.decimals < 0 ? 0 : scale.decimals;
    const double v = low + (high - low) / 30000.0 * raw;
    const double t = v >= 0 ? v + 0.5 : v - 0.5;
    const double u = t / std::pow(10.0, decimals);
    int n = Fixed(u, 6, out, capacity);
    // Cut after the decimals without rounding again; the point stays when there are none.
    const char* point = static_cast<const char*>(std::memchr(out, '.', static_cast<size_t>(n)));
    if (point != nullptr && decimals < 6) n = static_cast<int>(point - out) + 1 + decimals;
    return n;
}

int DatOutputText(int16_t raw, char* out, int capacity) {
    return Fixed(raw / 30000.0 * 100.0, 1, out, capacity);
}

DatLoad DecodeDat(std::string_view bytes) {
    DatLoad load;
    const char* b = bytes.data();
    if (bytes.size() < 71) {
        load.error = "The file is too short for its header";
        return load;
    }
    const uint32_t timeWord = static_cast<uint8_t>(b[68]) | (static_cast<uint8_t>(b[69]) << 8) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(b[70])) << 16);
    load.header.start = DatStartTime(ReadU16(b + 64), timeWord);
    load.model = FromSystemBytes(std::string_view(b, 6));
    load.haveModel = true;
    if (bytes.size() < static_cast<size_t>(kHeaderBytesRead)) {
        load.error = "The file is too short for its header";
        return load;
    }
    load.header.interval = ReadI16(b + 72);
    for (int c = 0; c < 2; ++c) {
        const char* s = b + 128 + 32 * c;
        load.header.channel[c] = {ReadI16(s), ReadI16(s + 2), ReadI16(s + 4)};
    }

    const int64_t count =
        bytes.size() > static_cast<size_t>(kDatHeaderSize)
            ? static_cast<int64_t>((bytes.size() - kDatHeaderSize) / kDatRecordSize)
            : 0;
    if (count == 0) {
        load.error = "The file holds no whole record";
        return load;
    }
    load.count = static_cast<int32_t>(count);  // a DAT file of 2^31 records would be 64 GB
    load.Time.Redim(count);
    for (int k = 1; k <= 6; ++k) load.Slot(k).Redim(count);

    const bool twoChannels = load.model == "QUL220";
    const int values = twoChannels ? 6 : 3;
    const DatHeader& h = load.header;
    const int chunks = ChunkCount(count);
    ChunkedTexts texts(chunks, values);
    DateTime* times = load.Time.data();
    const char* records = b + kDatHeaderSize;
    ParallelChunks(count, [&](int chunk, int64_t first, int64_t last) {
        char text[64];
        auto add = [&](int column, int n) {
            const std::string_view v(text, static_cast<size_t>(n));
            texts.Block(chunk, column).Add(v, PlotValueOf(v));
        };
        for (int64_t r = first; r < last; ++r) {
            const DateTime t = h.start + r * h.interval;
            if (!InDateRange(t)) {
                texts.StopAt(chunk, r);
                return;
            }
            times[r] = t;
            for (int c = 0; c < values / 3; ++c) {
                const char* p = records + r * kDatRecordSize + 16 * c;
                const DatChannelScale& scale = h.channel[c];
                const int16_t sp = p[12] != 0 ? ReadI16(p + 2) : ReadI16(p + 4);
                add(3 * c, DatValueText(ReadI16(p), scale, text, sizeof text));
                add(3 * c + 1, DatValueText(sp, scale, text, sizeof text));
                add(3 * c + 2, DatOutputText(ReadI16(p + 6), text, sizeof text));
            }
        }
    });

    std::vector<TextColumn*> columns;
    for (int k = 1; k <= values; ++k) columns.push_back(&load.Slot(k));
    texts.Finish(load, columns);
    return load;
}

void FuncReadDatFile(CWGraph* graph, const QString& path) {
    const int k = frmNo;
    GraphWindowFace* window = frmObject(k);
    RunBinaryLoad(window, [&] {
        BeginBinaryLoad(window, graph);
        RecCount(k) = 0;
        DatLoad load = DecodeDat(ReadWholeFile(path).View());
        if (load.haveModel) ModelName(k) = load.model;
        RecCount(k) = load.count;
        if (load.count == 0) Fail(load.error.toStdString());  // nothing sized, nothing drawn
        WindowData& d = DataRec(k);
        TakeColumns(d, load, 6);  // both models size channel 2; channel 3 is not touched
        graph->SetChartLength(load.count);
        const QString& model = ModelName(k);
        if (model == "QUL220") {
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
