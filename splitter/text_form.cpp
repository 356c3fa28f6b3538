/*
 * Finds and checks the input's character encoding. Detection hands the first 64 bytes to uchardet
 * and, unless it names UTF-16 or UTF-32, lets the zero-byte pattern of unsigned wide text override
 * its answer. ResolveEncoding then turns that name and the file's first bytes into a unit form, a
 * signature and a kind of check, and throws for a name iconv cannot open. TextChecker uses the
 * kind of check to find the first offset that does not decode: hand-written scans serve ASCII,
 * UTF-8, UTF-16 and UTF-32, and an iconv converter with a scratch buffer serves every other
 * encoding.
 */
#include "text_form.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "file_io.h"
#include "split_error.h"

namespace ostrand {

namespace {

constexpr size_t kSampleBytes = 64;
// Output buffer for iconv; its contents are thrown away, and a full buffer only makes FirstBad
// convert again from where it stopped.
constexpr size_t kScratchBytes = 64 * 1024;

// ASCII-only upper-casing, so name comparisons ignore case without depending on the locale.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// A wide encoding without a signature shows its zero bytes at fixed places: ASCII characters in
// UTF-16LE are "c 0", in UTF-32BE "0 0 0 c". Only that pattern counts; zero bytes anywhere else
// mean the file is no text.
std::string SniffWideForm(std::string_view sample) {
    // With no zero byte at all the sample has no wide pattern, and the empty result leaves the
    // uchardet name in force.
    if (sample.find('\0') == std::string_view::npos) return {};
    struct Pattern {
        const char* name;
        size_t unit;
        size_t text_at;  // where the low byte of an ASCII character stands in the unit
    };
    static const Pattern kPatterns[] = {
        {"UTF-32LE", 4, 0}, {"UTF-32BE", 4, 3}, {"UTF-16LE", 2, 0}, {"UTF-16BE", 2, 1}};
    for (const Pattern& p : kPatterns) {
        const size_t units = sample.size() / p.unit;
        // A sample holding fewer than two units of this width, for example 7 bytes for UTF-32, is
        // too short to judge.
        if (units < 2) continue;
        size_t ascii_units = 0;
        bool fits = true;
        for (size_t u = 0; u < units && fits; ++u) {
            const char* unit = sample.data() + u * p.unit;
            bool high_zero = true;
            for (size_t b = 0; b < p.unit; ++b) {
                if (b != p.text_at && unit[b] != 0) high_zero = false;
            }
            // A unit whose bytes are all zero is a NUL character, which rejects this form outright
            // rather than merely failing to count.
            if (unit[p.text_at] == 0 && high_zero) fits = false;  // a zero character
            if (high_zero) ++ascii_units;
        }
        // CSV data is mostly ASCII: most units must show the pattern.
        if (fits && ascii_units * 4 >= units * 3) return p.name;
    }
    return {};
}

// The UTF-32 signatures are tested first because the UTF-32LE mark FF FE 00 00 begins with the
// UTF-16LE mark FF FE. With no signature, bom is left untouched.
UnitForm FormOfBom(std::string_view head, std::string* bom) {
    // The explicit length of 4 keeps the embedded zero bytes, which a plain literal would cut at
    // the first zero.
    if (StartsWith(head, std::string_view("\xFF\xFE\0\0", 4))) {
        *bom = std::string("\xFF\xFE\0\0", 4);
        return UnitForm::Utf32LE;
    }
    if (StartsWith(head, std::string_view("\0\0\xFE\xFF", 4))) {
        *bom = std::string("\0\0\xFE\xFF", 4);
        return UnitForm::Utf32BE;
    }
    if (StartsWith(head, "\xFF\xFE")) {
        *bom = "\xFF\xFE";
        return UnitForm::Utf16LE;
    }
    if (StartsWith(head, "\xFE\xFF")) {
        *bom = "\xFE\xFF";
        return UnitForm::Utf16BE;
    }
    return UnitForm::Byte;
}

// Position of the first zero byte, or n.
size_t FirstZero(const char* p, size_t n) {
    const void* z = std::memchr(p, 0, n);
    return z ? static_cast<size_t>(static_cast<const char*>(z) - p) : n;
}

// Length of the run of plain ASCII (no high bit, no zero byte) at p, in whole steps of the fast
// loop; the caller looks at the rest byte by byte.
size_t AsciiRun(const char* p, size_t n) {
    // Stops at the start of the block holding the first high-bit or zero byte, so the result is a
    // multiple of the step and never passes that byte.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // SSE2 tests 16 bytes at once: the first movemask collects high bits, and the second collects
    // the bytes equal to zero.
    for (; i + 16 <= n; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(c) | _mm_movemask_epi8(_mm_cmpeq_epi8(c, zero))) break;
    }
#endif
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        // The standard zero-byte test: the value is nonzero exactly when some byte of w is zero.
        const uint64_t zero_bytes = (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
        if ((w & 0x8080808080808080ULL) | zero_bytes) break;
    }
    return i;
}

// Zero bytes count as non-ASCII here, so a NUL stops the check just as a byte of 0x80 or more
// does.
size_t FirstNonAscii(const char* p, size_t n) {
    size_t i = AsciiRun(p, n);
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 0 || c >= 0x80) return i;
    }
    return n;
}

// Alternates a fast ASCII run with decoding one multi-byte sequence, returning the offset of the
// lead byte of the first sequence that does not decode.
size_t FirstBadUtf8(const char* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        i += AsciiRun(p + i, n - i);
        if (i == n) break;
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 0) return i;
        // An ASCII byte inside the block where the fast run stopped; step over it and try the fast
        // run again.
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // Lead bytes C0 and C1 (only over-long two-byte forms), F5 to FF, and stray continuation
        // bytes 80 to BF all fall to the final branch and fail.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        // A sequence cut off by the end of the stretch fails at its lead byte.
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(p[i + k]);
            if ((t & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (t & 0x3F);
        }
        // Over-long forms, surrogates and code points past U+10FFFF do not decode.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            // E0 80 80 builds code point 0, below 0x800, and ED A0 80 builds 0xD800, a surrogate;
            // both stop here at the lead byte.
            return i;
        }
        i += len;
    }
    return n;
}

// Assembles one code unit in the form's byte order; for example, UTF-16BE bytes 00 41 give 0x41.
// The Byte form yields the single byte.
uint32_t UnitAt(UnitForm form, const char* p) {
    const auto b = [p](int k) { return static_cast<uint32_t>(static_cast<unsigned char>(p[k])); };
    switch (form) {
        case UnitForm::Utf16LE:
            return b(0) | b(1) << 8;
        case UnitForm::Utf16BE:
            return b(0) << 8 | b(1);
        case UnitForm::Utf32LE:
            return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
        case UnitForm::Utf32BE:
            return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
        case UnitForm::Byte:
            break;
    }
    return b(0);
}

// A zero unit fails in every form. Four-byte units must be scalar values, and two-byte units must
// pair each high surrogate with a following low one.
size_t FirstBadWide(UnitForm form, size_t unit, const char* p, size_t n) {
    size_t i = 0;
    for (; i + unit <= n; i += unit) {
        const uint32_t u = UnitAt(form, p + i);
        if (u == 0) return i;
        if (unit == 4) {
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return i;
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) return i;  // a low surrogate alone
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate in the last whole unit has no partner within the stretch, so it
            // fails.
            if (i + 2 * unit > n) return i;
            const uint32_t low = UnitAt(form, p + i + unit);
            if (low < 0xDC00 || low > 0xDFFF) return i;
            // Skips the low half; the loop's own step then moves past the pair.
            i += unit;
        }
    }
    // For example, 5 bytes of UTF-16 end the loop at i = 4, and since 4 < 5 offset 4 is reported.
    return i < n ? i : n;  // a trailing part of a unit does not decode
}

std::string DisplayName(const TextEncoding& encoding) {
    // An empty name was resolved as UTF-8, so messages call it utf-8.
    return encoding.name.empty() ? std::string("utf-8") : encoding.name;
}

}  // namespace

size_t TextEncoding::unit() const {
    switch (form) {
        case UnitForm::Utf16LE:
        case UnitForm::Utf16BE:
            return 2;
        case UnitForm::Utf32LE:
        case UnitForm::Utf32BE:
            return 4;
        case UnitForm::Byte:
            break;
    }
    return 1;
}

// Each ASCII character goes into the low byte of its unit, first for little-endian and last for
// big-endian; "\r\n" in UTF-16BE becomes 00 0D 00 0A. No signature is added.
std::string TextEncoding::Encode(std::string_view ascii) const {
    const size_t width = unit();
    if (width == 1) return std::string(ascii);
    std::string out(ascii.size() * width, '\0');
    const bool little = form == UnitForm::Utf16LE || form == UnitForm::Utf32LE;
    for (size_t i = 0; i < ascii.size(); ++i) {
        out[i * width + (little ? 0 : width - 1)] = ascii[i];
    }
    return out;
}

std::string DetectEncodingOfSample(std::string_view sample) {
    std::string name;
    uchardet_t detector = uchardet_new();
    // The uchardet name is kept only when feeding the data succeeds and a charset comes back;
    // otherwise name stays empty.
    if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        if (charset) name = charset;
    }
    uchardet_delete(detector);
    // When uchardet already names a wide form the zero-byte sniff is skipped; otherwise a sniffed
    // wide form replaces whatever it named.
    const bool signed_wide = StartsWith(Upper(name), "UTF-16") || StartsWith(Upper(name), "UTF-32");
    if (!signed_wide) {
        const std::string wide = SniffWideForm(sample);
        if (!wide.empty()) return wide;
    }
    return name;
}

std::string detect_encoding(const std::string& path) {
    InputFile input(path);
    char sample[kSampleBytes];
    // Reads up to 64 bytes from the start; a shorter file gives a shorter sample.
    const size_t n = input.ReadAt(0, sample, sizeof sample);
    return DetectEncodingOfSample(std::string_view(sample, n));
}

TextEncoding ResolveEncoding(const std::string& name, std::string_view head) {
    TextEncoding e;
    e.name = name;
    const std::string upper = Upper(name);
    if (upper == "UTF-16" || upper == "UTF-32") {
        e.form = FormOfBom(head, &e.bom);
        // A signature of the wrong width or none at all is dropped; for example, the name UTF-16
        // with a head of FF FE 00 00 finds a 4-byte mark, so it falls back to Utf16LE with no bom.
        if (e.form == UnitForm::Byte || (upper == "UTF-16") != (e.bom.size() == 2)) {
            // Named without its signature: the machine's own order, as a decoder assumes.
            e.bom.clear();
            e.form = upper == "UTF-16" ? UnitForm::Utf16LE : UnitForm::Utf32LE;
        }
    } else if (upper == "UTF-16LE") {
        e.form = UnitForm::Utf16LE;
    } else if (upper == "UTF-16BE") {
        e.form = UnitForm::Utf16BE;
    } else if (upper == "UTF-32LE") {
        e.form = UnitForm::Utf32LE;
    } else if (upper == "UTF-32BE") {
        e.form = UnitForm::Utf32BE;
    }
    // Wide forms take the UTF-16 or UTF-32 check by unit width and return here, so only byte forms
    // reach the UTF-8, ASCII and iconv branches.
    if (e.form != UnitForm::Byte) {
        e.check = e.unit() == 2 ? TextEncoding::Check::Utf16 : TextEncoding::Check::Utf32;
        return e;
    }
    if (upper.empty() || upper == "UTF-8") {
        // No name: the system code page, which is UTF-8 here.
        e.check = TextEncoding::Check::Utf8;
        // The UTF-8 signature is recorded when present and never required.
        if (StartsWith(head, "\xEF\xBB\xBF")) e.bom = "\xEF\xBB\xBF";
        return e;
    }
    if (upper == "ASCII" || upper == "US-ASCII") {
        e.check = TextEncoding::Check::Ascii;
        return e;
    }
    // Any other name must open as an iconv converter to UTF-8; this probe is closed at once, and
    // each TextChecker opens its own.
    iconv_t probe = iconv_open("UTF-8", name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) Fail("unknown encoding: " + name);
    iconv_close(probe);
    e.check = TextEncoding::Check::Iconv;
    // Escape-based families are matched by name prefix only.
    e.stateful =
        StartsWith(upper, "ISO-2022") || StartsWith(upper, "HZ") || StartsWith(upper, "UTF-7");
    return e;
}

// Only the iconv check needs a converter and a scratch buffer; for the others converter_ stays
// null, which the destructor tests. encoding_ is a reference, so the TextEncoding must outlive the
// checker.
TextChecker::TextChecker(const TextEncoding& encoding) : encoding_(encoding) {
    if (encoding.check != TextEncoding::Check::Iconv) return;
    iconv_t cd = iconv_open("UTF-8", encoding.name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("unknown encoding: " + encoding.name);
    converter_ = cd;
    scratch_ = std::make_unique<char[]>(kScratchBytes);
}

TextChecker::~TextChecker() {
    if (converter_) iconv_close(static_cast<iconv_t>(converter_));
}

size_t TextChecker::FirstBad(const char* p, size_t n) {
    switch (encoding_.check) {
        case TextEncoding::Check::Ascii:
            return FirstNonAscii(p, n);
        case TextEncoding::Check::Utf8:
            return FirstBadUtf8(p, n);
        case TextEncoding::Check::Utf16:
        case TextEncoding::Check::Utf32:
            return FirstBadWide(encoding_.form, encoding_.unit(), p, n);
        case TextEncoding::Check::Iconv:
            break;
    }
    // iconv only sees the bytes before the first zero byte; if they all convert, the zero byte's
    // offset, or n when there is none, is the result.
    const size_t zero = FirstZero(p, n);
    iconv_t cd = static_cast<iconv_t>(converter_);
    // iconv's input pointer is a non-const char**, and iconv advances it as it reads.
    char* in = const_cast<char*>(p);
    size_t in_left = zero;
    while (in_left > 0) {
        char* out = scratch_.get();
        size_t out_left = kScratchBytes;
        // A call that does not fail has consumed all the remaining input.
        if (iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1)) break;
        // E2BIG only means the scratch buffer filled up; the loop starts a fresh buffer and
        // resumes from in.
        if (errno == E2BIG) continue;
        // EILSEQ: no character of the encoding; EINVAL: a character cut off by the line end.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return static_cast<size_t>(in - p);
    }
    return zero;
}

std::string TextChecker::Describe(const char* p, size_t n, size_t bad) const {
    const size_t width = encoding_.unit();
    // For example, a 5-byte UTF-16 stretch with bad = 4 gives 4 + 2 > 5, a character cut off. For
    // single-byte forms this holds only when bad equals n.
    if (bad + width > n) return "the text ends inside a character (" + DisplayName(encoding_) + ")";
    if (width == 1 && p[bad] == 0) return "a zero byte: this is not a text file";
    if (width > 1 && UnitAt(encoding_.form, p + bad) == 0) {
        return "a zero character: this is not a text file";
    }
    char hex[8];
    // Only the first byte at the offset is shown; "0x", two hex digits and the terminator fit in
    // the 8 bytes.
    std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(p[bad]));
    return "'" + DisplayName(encoding_) + "' cannot decode byte " + hex;
}

}  // namespace ostrand
