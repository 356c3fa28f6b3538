/*
 * Reads LOG data files into a set's columns. The record size and record count follow from the
 * model table's value count for the model and tag. DecodeLog splits the values among column jobs,
 * each of which reads every record from the ByteSource itself and writes display texts into its
 * own columns. FuncReadFile runs that decode for the current set, hands the columns to the set's
 * data and plots each value against the time column.
 */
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

// For example, QUL4500 with a channel tag has 3 values, giving 28 bytes per record; with a blank
// tag it has 9 values, giving 76 bytes.
int LogRecordSize(const QString& model, bool tagSet) {
    return 4 + 8 * LogValueCount(model, tagSet);
}

// For example, a 146-byte file with 28-byte records gives (146 - 80) / 28 = 2; the 10 bytes left
// over do not count.
int64_t LogRecordCount(size_t fileSize, int recordSize) {
    if (fileSize <= static_cast<size_t>(kLogHeaderSize)) return 0;
    return static_cast<int64_t>((fileSize - kLogHeaderSize) / static_cast<size_t>(recordSize));
}

BinaryLoad DecodeLog(const ByteSource& source, const QString& model, bool tagSet, DateTime base) {
    BinaryLoad load;
    const int values = LogValueCount(model, tagSet);
    const int size = LogRecordSize(model, tagSet);
    const int64_t count = LogRecordCount(source.Size(), size);
    if (count == 0) {
        load.error = "The file holds no whole record";
        return load;
    }
    // load.count is 32-bit, so a larger count is refused rather than cut short.
    if (count > std::numeric_limits<int32_t>::max()) {
        load.error = "Overflow";
        return load;
    }
    load.count = static_cast<int32_t>(count);

    // Jobs of a few values each, the first with the times too: each sizes its columns and reads
    // every record itself, so no job waits for another.
    const int jobCount = ColumnJobCount(values);
    std::vector<ColumnJob> jobs;
    for (int job = 0; job < jobCount; ++job) {
        jobs.push_back([&, job] {
            // The split is even, in integer steps: for example, 9 values over 2 jobs gives values
            // 0..3 to the first job and 4..8 to the second.
            const int first = values * job / jobCount, last = values * (job + 1) / jobCount;
            DateTime* times = nullptr;
            // Only job 0 sizes and fills the time column, so no two jobs write it.
            if (job == 0) {
                load.Time.Redim(count);
                times = load.Time.data();
            }
            std::vector<char> scratch;
            char text[40];
            std::vector<ColumnWriter> writers;
            writers.reserve(static_cast<size_t>(last - first));
            for (int j = first; j < last; ++j) {
                TextColumn& column = load.Slot(SlotOfValue(model, j + 1));
                column.Redim(count);
                // The estimate reads record r and measures value j's text; a record that reads
                // short counts 0 bytes.
                column.ReserveBytes(EstimateTextBytes(count, [&](int64_t r) {
                    const std::string_view rec =
                        source.Read(kLogHeaderSize + static_cast<size_t>(r) * size, size, scratch);
                    return rec.size() == static_cast<size_t>(size)
                               ? ValueText15(ReadF64(rec.data() + 4 + 8 * j), text, sizeof text)
                               : 0;
                }));
                writers.emplace_back(column);
            }
            const int64_t stop = ForEachRecord(
                source, kLogHeaderSize, size, 0, count, [&](int64_t r, const char* p) {
                    // The time is stored before the range check, so record r's time is kept even
                    // when it stops the job. Returning false ends this job's loop at r.
                    const DateTime t = base + ReadI32(p);
                    if (times != nullptr) times[r] = t;
                    if (!InDateRange(t)) return false;
                    // Value j sits 4 + 8j bytes into the record, just after the 32-bit offset.
                    for (int j = first; j < last; ++j) {
                        const double x = ReadF64(p + 4 + 8 * j);
                        const int n = ValueText15(x, text, sizeof text);
                        writers[static_cast<size_t>(j - first)].Add(
                            std::string_view(text, static_cast<size_t>(n)), PlotFloat(x));
                    }
                    return true;
                });
            // Every writer is flushed, whether the job ran to the last record or stopped early.
            for (ColumnWriter& w : writers) w.Flush();
            return stop;
        });
    }
    // Columns the records do not fill are sized all the same, and stay empty.
    for (int slot = 1; slot <= 9; ++slot) {
        bool used = false;
        for (int j = 1; j <= values; ++j) used |= SlotOfValue(model, j) == slot;
        if (!used) load.Slot(slot).Redim(count);
    }
    // This gives the error text for the record at which the read stopped. A record read whole
    // means its time fell outside the dates; a short read means the file shrank during the read.
    RunColumnJobs(load, jobs, [&](int64_t r) {
        std::vector<char> scratch;
        const std::string_view rec =
            source.Read(kLogHeaderSize + static_cast<size_t>(r) * size, size, scratch);
        // A record time past the dates, or a file shortened meanwhile.
        return rec.size() == static_cast<size_t>(size)
                   ? QString("Invalid procedure call or argument")
                   : QString("Input past end of file");
    });
    // Times from the first record that was not stored up to the count are zeroed, so the time
    // column holds no times without values.
    if (!load.Ok())
        std::fill(load.Time.data() + load.stored, load.Time.data() + count, DateTime{0});
    return load;
}

BinaryLoad DecodeLog(std::string_view bytes, const QString& model, bool tagSet, DateTime base) {
    return DecodeLog(ByteSource::Memory(bytes), model, tagSet, base);
}

// The set number is read from frmNo once, and every later step uses that copy k.
void FuncReadFile(CWGraph* graph, const QString& path) {
    const int k = frmNo;
    GraphWindowFace* window = frmObject(k);
    RunBinaryLoad(window, [&] {
        if (graph == nullptr) Fail("Object variable not set");
        BeginBinaryLoad(window, graph);
        const DateTime base = LogBaseTime(path);
        // The count reads 0 while the decode runs.
        RecCount(k) = 0;
        const QString model = ModelName(k);
        const bool tagSet = !ChannelTag(k).isEmpty();
        BinaryLoad load = DecodeLog(ByteSource::File(path), model, tagSet, base);
        RecCount(k) = load.count;
        // With no records, the set's columns are left as they were.
        if (load.count == 0) Fail(load.error.toStdString());  // nothing sized, nothing drawn
        WindowData& d = DataRec(k);
        // The columns are taken, and the chart is sized, before the Ok check, so a load that stops
        // partway still hands over the records it stored before it fails.
        TakeColumns(d, load, 9);
        graph->SetChartLength(load.count);
        if (!load.Ok()) Fail(load.error.toStdString());

        TimeFirst(k) = load.First();
        TimeLast(k) = load.Last();
        ShowTimeRange(window, graph, TimeFirst(k), TimeLast(k));
        const int values = LogValueCount(model, tagSet);
        // For example, QUL4100 with a blank tag has 6 values, so plots 4 and 5 move to Y axis 3.
        // QUL4300 also has 6 values, but its row keeps them on their own axes.
        if (PlotsFourFiveOnAxis3(model, values)) {
            graph->Plots(4).SetYAxis(3);
            graph->Plots(5).SetYAxis(3);
        }
        // Plot j draws the slot that value j went to: for QUL4100-R7, value 4 is in slot 6.
        for (int j = 1; j <= values; ++j)
            graph->Plots(j).ChartXvsY(d.Time, SlotColumn(d, SlotOfValue(model, j)));
        EndBinaryLoad(window);
    });
}

}  // namespace tv
