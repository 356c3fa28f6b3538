// Inputs in other encodings: detected, checked, and split into pieces of the same encoding.
#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>

#include "split_error.h"
#include "split_fixture.h"
#include "text_form.h"

namespace ostrand::test {
namespace {

// Each code unit becomes two bytes, the low byte first when little. A signature U+FEFF comes out
// as FF FE or FE FF, and units are copied as they are, so a lone surrogate passes through.
std::string Utf16(std::u16string_view text, bool little, bool bom) {
    std::string out;
    auto put = [&](char16_t u) {
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += little ? lo : hi;
        out += little ? hi : lo;
    };
    if (bom) put(0xFEFF);
    for (char16_t u : text) put(u);
    return out;
}

// Four bytes per code point, low byte first, with no signature.
std::string Utf32LE(std::u32string_view text) {
    std::string out;
    for (char32_t u : text) {
        for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xFF);
    }
    return out;
}

// Four output bytes per input byte is more than UTF-16 or CP949 needs, and the resize trims the
// buffer to what iconv wrote.
std::string Convert(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    std::string out(utf8.size() * 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size(), out_left = out.size();
    char* dst = out.data();
    iconv(cd, &in, &in_left, &dst, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

TEST(SplitterEncoding, DetectionNamesWideTextWithoutSignature) {
    const std::u16string text = u"; QUL4500\r\n; CH2\r\n2024-03-01 08:15:00,25.3,25.0,45.2\r\n";
    // Samples are cut to 64 bytes, so detection works from a prefix only.
    EXPECT_EQ(DetectEncodingOfSample(Utf16(text, true, false).substr(0, 64)), "UTF-16LE");
    EXPECT_EQ(DetectEncodingOfSample(Utf16(text, false, false).substr(0, 64)), "UTF-16BE");
    // With a signature the plain name is reported, because the signature itself gives the byte
    // order.
    EXPECT_EQ(DetectEncodingOfSample(Utf16(text, true, true).substr(0, 64)), "UTF-16");
    EXPECT_EQ(DetectEncodingOfSample(Utf32LE(U"; QUL4500\r\n; CH2\r\n2024").substr(0, 64)),
              "UTF-32LE");
    EXPECT_EQ(DetectEncodingOfSample("; QUL4500\r\n; CH2\r\n2024-03-01 08:15:00,25.3\r\n"),
              "ASCII");
    // Zero bytes anywhere else: no wide text.
    const std::string elf(
        "\x7F"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0",
        24);
    // rfind from position 0 is a prefix test, so any name that begins with UTF- fails.
    EXPECT_EQ(DetectEncodingOfSample(elf).rfind("UTF-", 0), std::string::npos);
}

struct Encoded {
    const char* name;
    std::function<std::string(const std::string&)> encode;  // from UTF-8
};

TEST(SplitterEncoding, PiecesKeepTheInputsEncoding) {
    // The Korean text makes the header non-ASCII, so each encoding really changes its bytes.
    const std::string header = "; QUL4500 온도 기록\r\n; CH2\r\n";
    const std::vector<std::string> rows = {"2024-03-01 08:15:00,25.3,25.0,45.2",
                                           "2024-03-02 08:15:00,온도,\"1,5\",x",
                                           "2024-03-05 08:15:00,25.3,25.0,45.2"};
    auto with = [](const char* to, const char* bom) {
        // The signature goes in front of every encoded text, so expected pieces carry it as well.
        return [=](const std::string& utf8) { return std::string(bom) + Convert(utf8, to); };
    };
    const std::vector<Encoded> encodings = {
        {"UTF-8", with("UTF-8", "")},
        {"UTF-8 with signature", with("UTF-8", "\xEF\xBB\xBF")},
        {"UTF-16LE with signature", with("UTF-16LE", "\xFF\xFE")},
        {"UTF-16BE with signature", with("UTF-16BE", "\xFE\xFF")},
        {"UTF-16LE", with("UTF-16LE", "")},
        {"UTF-16BE", with("UTF-16BE", "")},
        {"CP949", with("CP949", "")},
    };
    for (const Encoded& e : encodings) {
        SCOPED_TRACE(e.name);
        for (const NamedTuning& t : Tunings()) {
            SCOPED_TRACE(t.name);
            // Both splits give the first two rows, then the third (as piece 2 or, by its range
            // of days, piece 3).
            for (char mode : {'r', 'd'}) {
                ScratchDir dir;
                // The input uses "\n" between rows while the header lines end in "\r\n".
                WriteBytes(dir / "data.csv", e.encode(header + Lines(rows, "\n")));
                SplitJob job = PrepareJob(dir / "data.csv", dir.path());
                job.tuning = t.tuning;
                const SplitResult r = mode == 'r' ? line_split(job, 2) : date_split(job, 2);
                const int second = mode == 'r' ? 2 : 3;
                EXPECT_EQ(r.pieces, (std::vector<int>{1, second}));
                EXPECT_EQ(ReadBytes(dir / "data_split1.csv"),
                          e.encode(header + Lines(Slice(rows, 0, 2))));
                EXPECT_EQ(ReadBytes(dir / ("data_split" + std::to_string(second) + ".csv")),
                          e.encode(header + Lines(Slice(rows, 2, 1))));
            }
        }
    }
}

TEST(SplitterEncoding, WideTextThatDoesNotDecodeFails) {
    // A lone high surrogate in line 4.
    std::u16string text = u"; QUL4500\r\n; CH2\r\n2024-03-01 08:15:00,1\r\n2024-03-05 08:15:00,";
    // 0xD800 is a high surrogate with no low surrogate after it, so the text cannot be decoded.
    text += char16_t(0xD800);
    text += u"\r\n";
    ScratchDir dir;
    WriteBytes(dir / "data.csv", Utf16(text, true, true));
    EXPECT_THROW(date_split(PrepareJob(dir / "data.csv", dir.path()), 1), SplitError);
    // After the failure only the input is left, so no partial pieces remain.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"data.csv"});
}

}  // namespace
}  // namespace ostrand::test
