// Loads a CSV data file into window set 1 as the viewer does and reports, on one line:
// the load time, the records, the peak and the lasting memory of the load against the file
// size, the first draw and (with --redraw) full redraws of the graph with every plot's
// envelope computed afresh, and the control's picture as print and capture take it. Every
// plot's line is --width pixels wide (1, 2 or 3; 1 unless given).
// --phases times the count, the sizing and the parse apart first; --twice loads the file once
// before the measured load (a viewer that has loaded files before).
// Usage: csvbench <path> [--redraw] [--width N] [--phases] [--twice]
#include <sys/resource.h>

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "csvreader.h"
#include "fake_graph_window.h"
#include "modDefine.h"
#include "modeltable.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A field of /proc/self/status in MB.
long Faults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

double StatusMb(const char* key, const char* file = "/proc/self/status") {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: csvbench <path> [--redraw] [--width N] [--phases] [--twice]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    bool redraw = false, phases = false, twice = false;
    int lineWidth = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
            lineWidth = std::atoi(argv[++i]);
            if (lineWidth < 1 || lineWidth > 3) {
                std::fprintf(stderr, "csvbench: --width takes 1, 2 or 3\n");
                return 2;
            }
        }
        redraw |= std::strcmp(argv[i], "--redraw") == 0;
        phases |= std::strcmp(argv[i], "--phases") == 0;
        twice |= std::strcmp(argv[i], "--twice") == 0;
    }
    using namespace tv;
    test::App();
    ResetSharedState();
    test::FakeGraphWindow window(1);
    window.Window()->resize(1700, 1000);
    window.CWGraph1->setGeometry(0, 0, 1600, 900);
    frmObject(1) = &window;
    frmNo = 1;
    ModelName(1) = "QUL4400";
    CWGraph& graph = window.Graph();
    for (int k = 1; k <= 9; ++k) graph.Plots(k).SetLineWidth(lineWidth);
    graph.Redraw();

    const double fileMb = QFileInfo(path).size() / 1048576.0;
    const double rssBefore = StatusMb("VmRSS:");
    const double t0 = Now();
    const long f0 = Faults();
    if (phases) {
        FuncCountCsvRecords(path);
        const double t1 = Now();
        const long f1 = Faults();
        FuncRedimData();
        const double t2 = Now();
        const long f2 = Faults();
        FuncParseCsvData(path);
        const double t3 = Now();
        const long f3 = Faults();
        std::printf("count_ms=%.1f size_ms=%.1f parse_ms=%.1f faults=%ld/%ld/%ld\n", t1 - t0,
                    t2 - t1, t3 - t2, f1 - f0, f2 - f1, f3 - f2);
    }
    if (twice) {
        FuncReadCsvFile(graph, path);
        graph.ClearData();
    }
    const long f4 = Faults();
    const double t5 = Now();
    FuncReadCsvFile(graph, path);
    const double loadMs = Now() - t5;
    std::printf("load_faults=%ld ", Faults() - f4);
    const double peakMb = StatusMb("VmHWM:") - rssBefore;
    const double keptMb = StatusMb("VmRSS:") - rssBefore;
    const double d0 = Now();
    graph.Redraw();
    const double firstDraw = Now() - d0;
    std::printf("records=%d load_ms=%.1f file_mb=%.1f peak_mb=%.1f kept_mb=%.1f first_draw_ms=%.1f",
                RecCount(1), loadMs, fileMb, peakMb, keptMb, firstDraw);
    if (redraw) {
        // Every redraw moves the time axis by a second, so all nine envelopes are new.
        std::vector<double> ms;
        const double lo = static_cast<double>(TimeFirst(1)), hi = static_cast<double>(TimeLast(1));
        for (int i = 1; i <= 30; ++i) {
            graph.Axes(1).SetMinMax(lo + i, hi - i);
            const double r0 = Now();
            graph.Redraw();
            ms.push_back(Now() - r0);
        }
        std::sort(ms.begin(), ms.end());
        const double c0 = Now();
        graph.ControlImage();
        const double captureMs = Now() - c0;
        std::printf(
            " plots=%d points_per_plot=%lld line_width=%d redraw_median_ms=%.2f "
            "redraw_max_ms=%.2f capture_ms=%.1f",
            9, static_cast<long long>(graph.Plots(9).PointCount()), lineWidth, ms[ms.size() / 2],
            ms.back(), captureMs);
    }
    std::printf(" huge_mb=%.0f\n", StatusMb("AnonHugePages:", "/proc/self/smaps_rollup"));
    return 0;
}
