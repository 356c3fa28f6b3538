#pragma once
// Small helpers for the splitter's tests: a scratch folder, files as bytes, data rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "date_text.h"
#include "splitter.h"

namespace ostrand::test {

namespace fs = std::filesystem;

class ScratchDir {
  public:
    ScratchDir() {
        char pattern[] = "/tmp/ostrand-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string TimeText(int64_t seconds) {
    const int64_t day = DayOf(seconds);
    const int64_t in_day = seconds - day * kSecondsPerDay;
    // Civil date from days since 1970-01-01.
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(y),
                  static_cast<int>(m), static_cast<int>(d), static_cast<int>(in_day / 3600),
                  static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60));
    return text;
}

inline int64_t At(const char* text) {
    int64_t seconds = 0;
    EXPECT_TRUE(ParseDateTime(text, &seconds)) << text;
    return seconds;
}

// count rows, one a minute from the given time, each with three values.
inline std::vector<std::string> Rows(const char* first, int count, int64_t step = 60) {
    std::vector<std::string> rows;
    const int64_t start = At(first);
    for (int i = 0; i < count; ++i) {
        rows.push_back(TimeText(start + i * step) + "," + std::to_string(20 + i % 10) + ".5,25.0," +
                       std::to_string(i % 100) + ".0");
    }
    return rows;
}

// Lines joined with CR LF after each.
inline std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

inline std::vector<std::string> Slice(const std::vector<std::string>& rows, size_t from,
                                      size_t count) {
    return std::vector<std::string>(rows.begin() + from,
                                    rows.begin() + std::min(rows.size(), from + count));
}

const std::string kHeader = "; QUL4500\r\n; CH2\r\n";

// Ways of running the same split: the machine's defaults, and tiny stretches, blocks, buffers and
// copies over several threads (every boundary inside a small file), once with the day split's rows
// routed one by one.
struct NamedTuning {
    const char* name;
    Tuning tuning;
};

inline void PrintTo(const NamedTuning& t, std::ostream* out) {
    *out << t.name;
}

inline std::vector<NamedTuning> Tunings() {
    Tuning fine;
    fine.threads = 3;
    fine.block_bytes = 16;
    fine.read_bytes = 64;
    fine.stretch_bytes = 40;
    fine.copy_bytes = 7;
    Tuning routed = fine;
    routed.max_runs = 0;
    return {{"defaults", Tuning{}}, {"fine", fine}, {"routed", routed}};
}

}  // namespace ostrand::test
