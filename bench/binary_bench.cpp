// Binary data files in the large: writes a LOG or DAT file of N records and times reading it
// once, decoding it, loading it into a graph window as the viewer does, and exporting it.
// Usage:
//   binary_bench gen-log N PATH [--full]   nine-value QUL4400 records (--full: 17-digit values)
//   binary_bench gen-dat N PATH            QUL220 records
//   binary_bench time PATH                 best of 5 of each step, in ms, on one line each
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "../tools/sampleformat.h"
#include "datreader.h"
#include "export.h"
#include "fake_graph_window.h"
#include "logreader.h"
#include "modDefine.h"

namespace {

// CPU time of the whole process (all threads) during the last BestMs run, in ms.
double lastCpuMs = 0;

// CPU time of every thread in the process, in ms: seconds times 1000 plus nanoseconds over a
// million.
double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Returns the shortest wall time of `runs` calls of step; with zero runs it returns 1e300 and
// leaves lastCpuMs unchanged.
double BestMs(int runs, const std::function<void()>& step) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double c0 = ProcessCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        // Compared before best is lowered, so lastCpuMs always belongs to the fastest run so far.
        if (ms < best) lastCpuMs = ProcessCpuMs() - c0;
        best = std::min(best, ms);
    }
    return best;
}

void Save(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int GenLog(long n, const char* path, bool full) {
    std::string bytes = tvsamples::LogHeader("QUL4400", "");
    // Reserves the expected size up front so appending records does not grow the string again and
    // again.
    bytes.reserve(80 + 76 * static_cast<size_t>(n));
    // A fixed seed makes every --full file of the same N identical.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(-100, 300);
    double v[9];
    for (long r = 0; r < n; ++r) {
        for (int z = 0; z < 3; ++z) {
            // Zone z has a set point around 100 + 40z that drifts slowly; PV stays within 2 of it
            // and MV is kept between 0 and 100.
            const double sp = 100 + 40 * z + 50 * std::sin(r / 5000.0);
            const double pv = sp + 2 * std::sin(r / 37.0 + z);
            const double mv = std::clamp(40 + 30 * std::sin(r / 91.0 + z), 0.0, 100.0);
            // Values go in PV, SP, MV order per zone. Without --full each is rounded to one
            // decimal, e.g. 123.456 becomes 1234.56, then 1235, then 123.5.
            v[3 * z] = full ? any(rng) : std::round(pv * 10) / 10;
            v[3 * z + 1] = full ? any(rng) : std::round(sp * 10) / 10;
            v[3 * z + 2] = full ? any(rng) : std::round(mv * 10) / 10;
        }
        tvsamples::AppendLogRecord(bytes, static_cast<int32_t>(r), v, 9);
    }
    Save(path, bytes);
    return 0;
}

int GenDat(long n, const char* path) {
    tvsamples::DatSetup s;
    s.model = "QUL220";
    s.dateWord = tvsamples::DatDateWord(2024, 8, 5);
    s.timeWord = tvsamples::DatTimeWord(13, 45, 30);
    s.interval = 1;
    s.channel[0] = {2000, -500, 1};
    s.channel[1] = {1500, -500, 1};
    std::string bytes = tvsamples::DatHeader(s);
    bytes.reserve(512 + 32 * static_cast<size_t>(n));
    for (long r = 0; r < n; ++r) {
        // PV swings between 10000 and 20000 and MV between 5000 and 25000, both within int16.
        const auto pv = static_cast<int16_t>(15000 + 5000 * std::sin(r / 3000.0));
        const auto mv = static_cast<int16_t>(15000 + 10000 * std::sin(r / 77.0));
        tvsamples::AppendDatRecord(bytes, {pv, pv, 0, mv, 1}, {pv, 0, pv, mv, 0});
    }
    Save(path, bytes);
    return 0;
}

int Time(const char* file) {
    using namespace tv;
    test::App();
    ResetSharedState();
    const QString path = QString::fromLocal8Bit(file);
    // The file kind is chosen by a case-insensitive .DAT ending; anything else is read as LOG.
    const bool dat = path.endsWith(".DAT", Qt::CaseInsensitive);
    test::FakeGraphWindow window(1);
    // The fake window becomes set 1 and the current set, with the file's path and model. AppPath
    // is the file's folder, so the export is written beside it.
    frmObject(1) = &window;
    frmNo = 1;
    FilePath(1) = path;
    ModelName(1) = "QUL4400";
    AppPath = QFileInfo(path).absolutePath() + "/";
    const int runs = 5;
    size_t sink = 0;
    // Reading it once, as cat does: every byte through one buffer of 1 MB.
    const double read = BestMs(runs, [&] {
        // sink adds up every size read or decoded so the steps have a visible result; Time returns
        // 1 if it stays 0.
        const ByteSource source = ByteSource::File(path);
        std::vector<char> block;
        for (size_t at = 0; at < source.Size(); at += 1 << 20)
            sink += source.Read(at, 1 << 20, block).size();
    });
    // And into memory of its own, as a program that keeps the whole file must.
    const double whole = BestMs(runs, [&] {
        const ByteSource source = ByteSource::File(path);
        std::vector<char> all;
        sink += source.Read(0, source.Size(), all).size();
    });
    double cpu = 0;
    const double decode = BestMs(runs, [&] {
        const ByteSource source = ByteSource::File(path);
        if (dat) {
            sink += static_cast<size_t>(DecodeDat(source).count);
        } else {
            const DateTime base = LogBaseTime(path);
            sink += static_cast<size_t>(DecodeLog(source, "QUL4400", false, base).count);
        }
    });
    // Taken right away, because each later BestMs call overwrites lastCpuMs.
    cpu = lastCpuMs;
    const double load = BestMs(runs, [&] {
        if (dat)
            FuncReadDatFile(window.CWGraph1, path);
        else
            FuncReadFile(window.CWGraph1, path);
    });
    const QString target = AppPath + "binary_bench_export.csv";
    // A single run only, since each export writes the whole target file.
    const double exported = BestMs(1, [&] {
        if (dat)
            FuncWriteExcelFileMem(path, target);
        else
            FuncWriteExcelFile(path, target);
    });
    // RecCount(1) is the record count of set 1 after the last load.
    std::printf("records   %d\n", RecCount(1));
    std::printf("read      %.1f ms  (1 MB blocks, as cat)\n", read);
    std::printf("read all  %.1f ms  (into memory of its own)\n", whole);
    std::printf("decode    %.1f ms  (%.2f x read; %.0f ms of CPU on all threads)\n", decode,
                decode / read, cpu);
    std::printf("load      %.1f ms  (%.2f x read; decode and graph)\n", load, load / read);
    std::printf("export    %.1f ms\n", exported);
    QFile::remove(target);
    // An empty or unreadable file leaves sink at 0 and gives exit code 1.
    return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // gen-log takes "--full" only as the fifth argument and ignores anything after it; gen-dat and
    // time need exact counts, and anything else prints the usage and returns 2. A non-numeric N
    // reads as 0, giving a file with a header only.
    if (argc >= 4 && std::strcmp(argv[1], "gen-log") == 0)
        return GenLog(std::atol(argv[2]), argv[3], argc > 4 && std::strcmp(argv[4], "--full") == 0);
    if (argc == 4 && std::strcmp(argv[1], "gen-dat") == 0)
        return GenDat(std::atol(argv[2]), argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "time") == 0) return Time(argv[2]);
    std::fprintf(stderr,
                 "usage: binary_bench gen-log N PATH [--full] | gen-dat N PATH | time PATH\n");
    return 2;
}
