// Table window of a large set: opening it (heads, rows, the columns handed to the grid) and
// scrolling through it, against reading every text of the set once.
#include <sys/mman.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "modDefine.h"

using namespace tv;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

static double ResidentMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// What one thread pays to write as much memory as never used before: the floor under a window
// that takes that much on the thread of the window system.
static double FreshTouchMs(double mb) {
    const size_t bytes = static_cast<size_t>(mb * 1048576.0);
    if (bytes == 0) return 0;
    // Memory freed a moment ago is handed back to the host after about two seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    auto t0 = Clock::now();
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return 0;
    std::memset(p, 1, bytes);
    auto t1 = Clock::now();
    munmap(p, bytes);
    return Ms(t0, t1);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int64_t n = argc > 1 ? std::atoll(argv[1]) : 5000000;
    frmNo = 1;
    RecCount(1) = static_cast<int32_t>(n);
    ModelName(1) = "QUL4400";
    FilePath(1) = "/BENCH.CSV";
    WindowData& d = DataRec(1);
    d.Time.Redim(n);
    char text[32];
    for (int s = 1; s <= 9; ++s) {
        TextColumn& c = SlotColumn(d, s);
        c.Redim(n);
        c.ReserveBytes(static_cast<size_t>(n) * 5);
        for (int64_t i = 1; i <= n; ++i) {
            const int len = std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(i % 300), s);
            c.Append(std::string_view(text, len));
        }
    }
    for (int64_t i = 1; i <= n; ++i) d.Time.Set(i, MakeDateTime(2024, 3, 1, 0, 0, 0) + i);

    // Reference: every text of the set read once.
    auto r0 = Clock::now();
    size_t bytes = 0;
    for (int s = 1; s <= 9; ++s) {
        const TextColumn& c = SlotColumn(d, s);
        for (int64_t i = 1; i <= n; ++i) bytes += c.Text(i).size();
    }
    auto r1 = Clock::now();

    frmDataDigital_1 table(1, nullptr);
    table.resize(1200, 800);
    table.show();
    const double before = ResidentMb();
    auto t0 = Clock::now();
    table.Load();
    app.processEvents();
    auto t1 = Clock::now();
    const double took = ResidentMb() - before;
    auto* view = table.fpSpread1->View();
    const int steps = 50;
    for (int i = 1; i <= steps; ++i) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / steps * i);
        view->viewport()->repaint();
    }
    auto t2 = Clock::now();
    std::printf("table window, %lld rows x 10 columns (%zu text bytes)\n",
                static_cast<long long>(n), bytes);
    std::printf("  read every text once (reference): %8.1f ms\n", Ms(r0, r1));
    std::printf("  open and fill the table window:   %8.1f ms  (%.2f x reference)\n", Ms(t0, t1),
                Ms(t0, t1) / Ms(r0, r1));
    std::printf("  one scroll step with repaint:     %8.2f ms  (%d steps)\n", Ms(t1, t2) / steps,
                steps);
    const double fresh = FreshTouchMs(took);
    std::printf(
        "  memory the open took: %.1f MB; one thread touching as much fresh memory: %.1f ms\n",
        took, fresh);
    std::printf("  open less that floor:             %8.1f ms  (%.2f x reference)\n",
                Ms(t0, t1) - fresh, (Ms(t0, t1) - fresh) / Ms(r0, r1));
    std::printf("  rows shown by the grid: %lld of %d px, last time cell: %s\n",
                static_cast<long long>(table.fpSpread1->MaxRows()), view->rowHeight(0),
                table.fpSpread1->GetText(1, n).toUtf8().constData());
    return 0;
}
