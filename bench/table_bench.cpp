// Table window of a large set: opening it (heads, rows, the columns handed to the grid) and
// scrolling through it, against reading every text of the set once.
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <cstdio>

#include "fpspread.h"
#include "frmDataDigital_1.h"
#include "modDefine.h"

using namespace tv;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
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
    auto t0 = Clock::now();
    table.Load();
    app.processEvents();
    auto t1 = Clock::now();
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
    std::printf("  rows shown by the grid: %lld of %d px, last time cell: %s\n",
                static_cast<long long>(table.fpSpread1->MaxRows()), view->rowHeight(0),
                table.fpSpread1->GetText(1, n).toUtf8().constData());
    return 0;
}
