/*
 * Reads the leading lines that begin with ';' from the input, at most kMostHeaderLines, and fails
 * on any whose text is invalid for the encoding. It returns their text, a prefix made of the
 * signature followed by each line ended with CR LF, and the offset where the data lines start.
 */
#include "header_lines.h"

#include "line_cursor.h"

namespace ostrand {

HeaderLines read_header_lines(const InputFile& input, const TextEncoding& encoding) {
    HeaderLines header;
    header.prefix = encoding.bom;
    header.data_start = encoding.bom.size();
    const std::string line_end = encoding.Encode("\r\n");
    WithUnits(encoding.form, [&](auto units) {
        using U = decltype(units);
        LineCursor<U> cursor(input, header.data_start, input.size(), 64u << 10);
        TextChecker checker(encoding);
        while (header.lines.size() < kMostHeaderLines && cursor.Fill()) {
            Line line;
            while (header.lines.size() < kMostHeaderLines && cursor.Next(&line)) {
                // Returning from the lambda ends both loops, so a blank line also ends the header.
                if (!StartsWithSemicolon<U>(line)) return;
                const size_t length = static_cast<size_t>(line.end - line.begin);
                const size_t bad = checker.FirstBad(line.begin, length);
                if (bad < length) {
                    Fail("line " + std::to_string(header.lines.size() + 1) + ": " +
                         checker.Describe(line.begin, length, bad));
                }
                header.lines.emplace_back(line.begin, line.content_end);
                header.prefix.append(line.begin, line.content_end);
                header.prefix.append(line_end);
                // This moves only past kept lines, so with no header lines it stays at the end of
                // the signature.
                header.data_start = cursor.OffsetOf(line.end);
            }
        }
    });
    return header;
}

}  // namespace ostrand
