#pragma once
// The binary readers decode a file read block by block as they decode the same bytes in memory.
#include <QString>
#include <string_view>

#include "binaryfile.h"
#include "fuzz_check.h"

namespace fuzzcheck {

// The bytes as a file of the scratch folder, for the readers' file source.
inline tv::ByteSource FileSource(std::string_view bytes, const std::string& name) {
    const std::string path = ScratchPath(name);
    WriteWhole(path, bytes);
    return tv::ByteSource::File(QString::fromStdString(path));
}

inline void CheckSameLoad(const tv::BinaryLoad& a, const tv::BinaryLoad& b) {
    Check(a.count == b.count && a.stored == b.stored && a.error == b.error,
          "the file decodes as its bytes in memory");
    for (int64_t r = 1; r <= a.stored; ++r) {
        Check(a.Time(r) == b.Time(r), "a record time of the file as in memory", r);
        for (size_t k = 0; k < a.values.size(); ++k)
            Check(a.values[k].Filled() >= r
                      ? a.values[k].Text(r) == b.values[k].Text(r) &&
                            SameNumber(a.values[k].Value(r), b.values[k].Value(r))
                      : b.values[k].Filled() < r,
                  "a value of the file as in memory", r);
    }
}

}  // namespace fuzzcheck
