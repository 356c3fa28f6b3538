#pragma once
// What the fuzz targets share: a scratch folder for the files they hand to the readers, whole
// files as bytes, lines as the data files split them, and the check that ends a run when a
// property fails (libFuzzer then keeps the input that broke it).
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzcheck {

namespace fs = std::filesystem;

// Ends the run with the property that failed; of a record or line, when one is named.
inline void Check(bool ok, std::string_view what, int64_t item = -1) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %.*s", static_cast<int>(what.size()), what.data());
    if (item >= 0) std::fprintf(stderr, " (%lld)", static_cast<long long>(item));
    std::fprintf(stderr, "\n");
    std::abort();
}

// A folder of this process, in memory where the machine has such a folder; removed at exit.
inline const std::string& Scratch() {
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    static const Folder folder{[] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/tv-fuzz-XXXXXX";
        Check(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        return pattern;
    }()};
    return folder.path;
}

inline std::string ScratchPath(const std::string& name) {
    return Scratch() + "/" + name;
}

inline void WriteWhole(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(out.good(), "the scratch file is written: " + path);
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The files of a folder, emptied for the next run.
inline void EmptyFolder(const std::string& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
    fs::create_directories(path);
}

// The lines of a text as the data files have them: ended by LF, a CR before it and a CR that
// ends the text dropped; a last line without LF counts.
inline std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    }
    return lines;
}

// Equal as plotted numbers: NaN equals NaN.
inline bool SameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

}  // namespace fuzzcheck
