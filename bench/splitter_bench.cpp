// The splitter's benchmark command: makes a large data file, and runs a row or day split of it
// without a window, printing the time taken and the peak memory.
//   splitter_bench gen ROWS FILE
//   splitter_bench rows FILE FOLDER N
//   splitter_bench days FILE FOLDER D
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "split_error.h"
#include "splitter.h"

namespace {

// Rows of one second each from 2024-03-01 08:15:00, three values, CR LF line ends.
int Generate(long rows, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::perror(path);
        return 1;
    }
    static char buffer[1 << 20];
    size_t used = 0;
    used += std::snprintf(buffer, sizeof buffer, "; QUL4500\r\n; CH2\r\n");
    static const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2024, month = 3, day = 1, hour = 8, minute = 15, second = 0;
    for (long i = 0; i < rows; ++i) {
        if (used > sizeof buffer - 128) {
            std::fwrite(buffer, 1, used, out);
            used = 0;
        }
        used += std::snprintf(
            buffer + used, 128, "%04d-%02d-%02d %02d:%02d:%02d,%d.%d,25.0,%d.%d\r\n", year, month,
            day, hour, minute, second, 20 + static_cast<int>(i % 100) / 10,
            static_cast<int>(i % 10), static_cast<int>(i % 1000) / 10, static_cast<int>(i % 10));
        if (++second == 60 && (second = 0, ++minute == 60) && (minute = 0, ++hour == 24)) {
            hour = 0;
            if (++day > kMonthDays[month - 1]) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
    }
    std::fwrite(buffer, 1, used, out);
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "gen") == 0) return Generate(std::atol(argv[2]), argv[3]);
    if (argc != 5 || (std::strcmp(argv[1], "rows") != 0 && std::strcmp(argv[1], "days") != 0)) {
        std::fprintf(stderr, "usage: %s gen ROWS FILE | rows FILE FOLDER N | days FILE FOLDER D\n",
                     argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const ostrand::SplitJob job = ostrand::PrepareJob(argv[2], argv[3]);
        const int value = std::atoi(argv[4]);
        const ostrand::SplitResult result = std::strcmp(argv[1], "rows") == 0
                                                ? ostrand::line_split(job, value)
                                                : ostrand::date_split(job, value);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("pieces %zu seconds %.4f peak_kb %ld\n", result.pieces.size(), seconds,
                    usage.ru_maxrss);
    } catch (const ostrand::SplitError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
