#pragma once
// The input's character encoding: its name as detected, how its code units are laid out, how its
// text is checked, and the signature (byte order mark) that begins every piece.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ostrand {

enum class UnitForm { Byte, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct TextEncoding {
    enum class Check { Ascii, Utf8, Iconv, Utf16, Utf32 };

    std::string name;  // as detected; empty when nothing was named
    UnitForm form = UnitForm::Byte;
    Check check = Check::Utf8;
    std::string bom;  // read past in the input, written at the start of every piece
    // Escape-based encodings carry a state from line to line: checked in one pass, in order.
    bool stateful = false;

    size_t unit() const;
    // Text of plain ASCII characters in this encoding (line ends, for instance).
    std::string Encode(std::string_view ascii) const;
};

// The name uchardet gives for the first 64 bytes of the file, or "" when it names none.
// UTF-16 and UTF-32 without a byte order mark look like ASCII to it; their zero bytes tell them.
std::string detect_encoding(const std::string& path);
std::string DetectEncodingOfSample(std::string_view sample);

// The encoding of a name, given the first bytes of the file (for its signature). Throws for a
// name no converter knows.
TextEncoding ResolveEncoding(const std::string& name, std::string_view head);

// Checks that text decodes in the encoding. One per thread: converters keep state.
class TextChecker {
  public:
    explicit TextChecker(const TextEncoding& encoding);
    ~TextChecker();
    TextChecker(const TextChecker&) = delete;
    TextChecker& operator=(const TextChecker&) = delete;

    // Offset of the first byte in [p, p + n) that does not decode, or n. The stretch holds whole
    // lines. A zero character counts as not decoding: such a file is no text.
    size_t FirstBad(const char* p, size_t n);
    // Why the text at that offset does not decode.
    std::string Describe(const char* p, size_t n, size_t bad) const;

  private:
    const TextEncoding& encoding_;
    void* converter_ = nullptr;  // iconv_t
    std::unique_ptr<char[]> scratch_;
};

}  // namespace ostrand
