// Writes a realistic CSV data file of a three-zone controller: the model and channel lines,
// then one record a second of nine values (PV, SP, MV per zone), CR LF line ends.
// --padded writes each value right-aligned in six characters ("  25.3"), as some recorders do.
// --line-bytes N pads the first value of every record with leading blanks so that each line,
// its CR LF included, is N bytes long: lines just under the reader's bound.
// Usage: csvgen <rows> <path> [--padded | --line-bytes N]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Civil date from a day count since 1970-01-01 (H. Hinnant).
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

int main(int argc, char** argv) {
    const bool padded = argc == 4 && std::string(argv[3]) == "--padded";
    const bool sized = argc == 5 && std::string(argv[3]) == "--line-bytes";
    const long long lineBytes = sized ? std::atoll(argv[4]) : 0;
    if (argc < 3 || argc > 5 || (argc == 4 && !padded) ||
        (argc == 5 && (!sized || lineBytes < 0))) {
        std::fprintf(stderr, "usage: csvgen <rows> <path> [--padded | --line-bytes N]\n");
        return 2;
    }
    const char* format = padded ? ",%6.1f,%6.1f,%6.1f" : ",%.1f,%.1f,%.1f";
    std::string blanks;
    const long long rows = std::atoll(argv[1]);
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::perror(argv[2]);
        return 1;
    }
    static char buf[1 << 20];
    std::setvbuf(f, buf, _IOFBF, sizeof buf);
    std::fputs("; QUL4400\r\n;\r\n", f);
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, 0.08);
    const long long start = 19787LL * 86400 + 8 * 3600;  // 2024-03-05 08:00:00
    double pv[3] = {24.0, 60.0, -10.0};
    double sp[3] = {25.0, 60.0, -10.0};
    for (long long i = 0; i < rows; ++i) {
        const long long t = start + i;
        int y, mo, d;
        CivilFromDays(t / 86400, y, mo, d);
        const int s = static_cast<int>(t % 86400);
        if (i % 7200 == 0) {  // set points move every two hours
            sp[0] = 20.0 + (i / 7200 % 5) * 5.0;
            sp[1] = 50.0 + (i / 7200 % 3) * 10.0;
            sp[2] = -20.0 + (i / 7200 % 4) * 5.0;
        }
        char line[256];
        int n = std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d,
                              s / 3600, s / 60 % 60, s % 60);
        for (int z = 0; z < 3; ++z) {
            pv[z] += (sp[z] - pv[z]) * 0.01 + noise(rng);
            const double mv = std::fmin(100.0, std::fmax(0.0, 50.0 + (sp[z] - pv[z]) * 20.0));
            n += std::snprintf(line + n, sizeof line - n, format, pv[z], sp[z], mv);
        }
        line[n++] = '\r';
        line[n++] = '\n';
        if (lineBytes > n) {
            // The blanks go right after the time field's comma, ahead of the first value.
            blanks.assign(static_cast<size_t>(lineBytes - n), ' ');
            std::fwrite(line, 1, 20, f);
            std::fwrite(blanks.data(), 1, blanks.size(), f);
            std::fwrite(line + 20, 1, static_cast<size_t>(n - 20), f);
            continue;
        }
        std::fwrite(line, 1, static_cast<size_t>(n), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
