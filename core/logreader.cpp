#include "logreader.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "binaryview.h"
#include "cwgraph.h"
#include "modDefine.h"
#include "modeltable.h"
#include "numtext.h"

namespace tv {

int LogRecordSize(const QString& model, bool tagSet) {
    return 4 + 8 * LogValueCount(model, tagSet);
}

int64_t LogRecordCount(size_t fileSize, int recordSize) {
    if (fileSize <= static_cast<size_t>(kLogHeaderSize)) return 0;
    return static_cast<int64_t>((fileSize - kLogHeaderSize) / static_cast<size_t>(recordSize));
}

BinaryLoad DecodeLog(std::string_view bytes, const QString& model, bool tagSet, DateTime base) {
    BinaryLoad load;
    const int values = LogValueCount(model, tagSet);
    const int size = LogRecordSize(model, tagSet);
    const int64_t count = LogRecordCount(bytes.size(), size);
    if (count == 0) {
        load.error = "The file holds no whole record";
        return load;
    }
    if (count > std::numeric_limits<int32_t>::max()) {
        load.error = "Overflow";
        return load;
    }
    load.count = static_cast<int32_t>(count);
    load.Time.Redim(count);
    for (auto& column : load.values) column.Redim(count);

    const int chunks = ChunkCount(count);
    ChunkedTexts texts(chunks, values);
    DateTime* times = load.Time.data();
    const char* records = bytes.data() + kLogHeaderSize;
    ParallelChunks(count, [&](int chunk, int64_t first, int64_t last) {
        for (int j = 0; j < values; ++j) {
            TextBlock& block = texts.Block(chunk, j);
            block.buffer.reserve(static_cast<size_t>(last - first) * 8);
            block.ends.reserve(static_cast<size_t>(last - first));
            block.values.reserve(static_cast<size_t>(last - first));
        }
        char text[40];
        for (int64_t r = first; r < last; ++r) {
            const char* p = records + r * size;
            const DateTime t = base + ReadI32(p);
            if (!InDateRange(t)) {
                texts.StopAt(chunk, r);
                return;
            }
            times[r] = t;
            for (int j = 0; j < values; ++j) {
                const double x = ReadF64(p + 4 + 8 * j);
                const int n = ValueText15(x, text, sizeof text);
                texts.Block(chunk, j).Add(std::string_view(text, static_cast<size_t>(n)),
                                          PlotFloat(x));
            }
        }
    });

    std::vector<TextColumn*> columns;
    for (int j = 1; j <= values; ++j) columns.push_back(&load.Slot(SlotOfValue(model, j)));
    texts.Finish(load, columns);
    return load;
}

void FuncReadFile(CWGraph* graph, const QString& path) {
    const int k = frmNo;
    GraphWindowFace* window = frmObject(k);
    RunBinaryLoad(window, [&] {
        BeginBinaryLoad(window, graph);
        const DateTime base = LogBaseTime(path);
        RecCount(k) = 0;
        const QString model = ModelName(k);
        const bool tagSet = !ChannelTag(k).isEmpty();
        BinaryLoad load = DecodeLog(ReadWholeFile(path).View(), model, tagSet, base);
        RecCount(k) = load.count;
        if (load.count == 0) Fail(load.error.toStdString());  // nothing sized, nothing drawn
        WindowData& d = DataRec(k);
        TakeColumns(d, load, 9);
        graph->SetChartLength(load.count);
        if (!load.Ok()) Fail(load.error.toStdString());

        TimeFirst(k) = load.First();
        TimeLast(k) = load.Last();
        ShowTimeRange(window, graph, TimeFirst(k), TimeLast(k));
        const int values = LogValueCount(model, tagSet);
        if (PlotsFourFiveOnAxis3(model, values)) {
            graph->Plots(4).SetYAxis(3);
            graph->Plots(5).SetYAxis(3);
        }
        for (int j = 1; j <= values; ++j)
            graph->Plots(j).ChartXvsY(d.Time, SlotColumn(d, SlotOfValue(model, j)));
        EndBinaryLoad(window);
    });
}

}  // namespace tv
