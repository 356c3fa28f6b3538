// The old-format rewrite: the model line, then every old line kept in order with its bytes, each
// ending in CR LF, and nothing else.
#include <QByteArray>

#include "fuzz_check.h"
#include "modelline.h"

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view old(reinterpret_cast<const char*>(data), size);
    static const char* const kLines[] = {"; QUL4100", "; QUL4200", "; QUL4300",
                                         "; QUL4400", "; QUL230",  "; QUL270"};
    const std::string_view model = kLines[size % 6];
    const QByteArray out =
        tv::WithModelLine(QByteArray(old.data(), static_cast<qsizetype>(size)),
                          QByteArray(model.data(), static_cast<qsizetype>(model.size())));
    std::string_view rest(out.constData(), static_cast<size_t>(out.size()));
    std::vector<std::string_view> lines = fuzzcheck::SplitLines(old);
    lines.insert(lines.begin(), model);
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line's own CR bytes stay; only CR LF ends it.
        Check(rest.substr(0, lines[i].size()) == lines[i] &&
                  rest.substr(lines[i].size(), 2) == "\r\n",
              "the line kept, with CR LF", static_cast<int64_t>(i + 1));
        rest.remove_prefix(lines[i].size() + 2);
    }
    Check(rest.empty(), "nothing after the old lines");
    return 0;
}
