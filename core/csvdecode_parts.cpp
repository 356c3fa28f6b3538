// The parse of one range: each record's time and its value texts with their plotted numbers.
#include <limits>

#include "column.h"
#include "csvdecode.h"
#include "csvdecode_impl.h"

namespace tv::csvdetail {
namespace {

// The plotted number of a value text. Plain decimals, the usual form, are read here; every
// other text goes to the general reading.
float PlotNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    uint64_t m = 0;
    int digits = 0, decimals = 0;
    bool dot = false;
    for (; i < t.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(t[i]) - '0';
        if (d <= 9) {
            m = m * 10 + d;
            ++digits;
            decimals += dot;
        } else if (t[i] == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (i != t.size() || digits == 0 || digits > 15) return PlotValueOf(t);
    if (digits <= 7) {
        // Both exact in single precision, so one single division rounds as the general
        // reading does, and costs less than a double one.
        static const float kScaleF[] = {1, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
        const float f = static_cast<float>(m) / kScaleF[decimals];
        return negative ? -f : f;
    }
    static const double kScale[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(m) / kScale[decimals];
    return static_cast<float>(negative ? -v : v);
}

// PlotNumber of a text of at most 8 bytes with 16 bytes readable from its start. The usual
// shape, blanks, an optional "-", then up to 8 digits with at most one dot, is read without
// a branch per character: bytes are classed at once, and the digits combined by multiplies
// into the same m and decimals as PlotNumber's loop finds, so the same division follows
// (8 digits have no dot: both ways round the integer to a float once). Every other text
// goes to PlotNumber.
float PlotShortNumber(std::string_view t) {
#if defined(__SSE2__)
    const unsigned len = static_cast<unsigned>(t.size());
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
    const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)),
                                          _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
    auto bytesOf = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned end = 1u << len;
    const unsigned digits = bytesOf(isDigit) & (end - 1);
    const unsigned dots = bytesOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('.'))) & (end - 1);
    const unsigned blanks = bytesOf(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')));
    const unsigned minuses = bytesOf(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')));
    const unsigned lead = static_cast<unsigned>(__builtin_ctz(~blanks));  // at most 16
    const unsigned negative = (minuses >> lead) & 1;
    const unsigned start = lead + negative;
    // Past the blanks and the sign only digits and one dot.
    if ((digits | dots) != (end - 1) >> start << start || digits == 0 || (dots & (dots - 1)) != 0)
        return PlotNumber(t);
    // The digit values, 0 in every other byte; the first character in the lowest byte.
    uint64_t v;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&v),
                     _mm_and_si128(_mm_xor_si128(x, _mm_set1_epi8('0')), isDigit));
    // Without the dot's byte the digits stand in places 0..places-1, blanks and the sign as
    // leading zeros; moved up to end in byte 7 they read as one 8-digit number.
    const unsigned point = static_cast<unsigned>(__builtin_ctz(dots | end));  // len: no dot
    static constexpr uint64_t kLowBytes[] = {
        0,           0xFF,         0xFFFF,         0xFFFFFF,
        0xFFFFFFFF,  0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF,
        ~uint64_t{0}};
    const uint64_t below = kLowBytes[point];
    v = (v & below) | ((v >> 8) & ~below);
    const unsigned places = len - (dots != 0);
    v <<= 8 * (8 - places);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
    static const float kScaleF[] = {1, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    const float f = static_cast<float>(v) / kScaleF[places - point];
    return negative ? -f : f;
#else
    return PlotNumber(t);
#endif
}

struct PartParser {
    DateTime start;
    int values;
    // Day number cache: consecutive records mostly share their date.
    char lastDate[10] = {};
    int64_t lastDay = 0;
    bool haveDay = false;

    bool Time(std::string_view f, DateTime& t) {
        if (f.size() != static_cast<size_t>(kFieldChars)) return false;
        if (haveDay && std::memcmp(f.data(), lastDate, 10) == 0) {
            // "hh:mm:ss" checked as one word: the colons become 0 and the digits 0..9, and
            // adding 0x76 sets the top bit of every byte above 9. A carry comes only out of a
            // byte above 9, so it cannot hide one.
            uint64_t w, zeros, colons;
            std::memcpy(&w, &f[11], 8);
            std::memcpy(&zeros, "00:00:00", 8);
            std::memcpy(&colons, "\0\0\xFF\0\0\xFF\0\0", 8);
            constexpr uint64_t kBytes = 0x0101010101010101ULL;
            const uint64_t x = w ^ zeros;
            if (f[10] != ' ' || (((x + 0x76 * kBytes) | x) & (0x80 * kBytes)) || (x & colons))
                return false;
            const int h = (f[11] - '0') * 10 + (f[12] - '0');
            const int mi = (f[14] - '0') * 10 + (f[15] - '0');
            const int s = (f[17] - '0') * 10 + (f[18] - '0');
            if (h > 23 || mi > 59 || s > 59) return false;
            t = lastDay * kSecondsPerDay + h * 3600 + mi * 60 + s;
            return true;
        }
        if (!ParseCsvTime(f, t)) return false;
        std::memcpy(lastDate, f.data(), 10);
        lastDay = FloorDay(t);
        haveDay = true;
        return true;
    }
    static int64_t FloorDay(DateTime t) {
        return t >= 0 ? t / kSecondsPerDay : -((-t + kSecondsPerDay - 1) / kSecondsPerDay);
    }

    // Bytes up to readable may be read, though they lie past the part.
    void Run(std::string_view part, const char* readable, Arena& arena, PartResult& r) {
        // Room for the usual lines; more is taken when a range holds more. A long line counts
        // as one line, not as the many its bytes would make.
        const size_t sizing = std::min(part.size(), kPartBytes);
        size_t capRecords = sizing / 48 + 16;
        r.times.Need(arena, capRecords, 0);
        uint32_t used[9] = {};
        for (int j = 0; j < values; ++j) {
            PartResult::Col& c = r.cols[static_cast<size_t>(j)];
            c.text.Need(arena, sizing / static_cast<size_t>(values + 1) + 64, 0);
            c.ends.Need(arena, capRecords, 0);
            c.values.Need(arena, capRecords, 0);
        }
        int64_t n = 0;
        auto record = [&](std::string_view line, const char* const* commas, int found) {
            if (line.empty() || line[0] == ';') return true;
            // The time field runs to the first comma, or to the line's end.
            const std::string_view field = TrimBlanks(
                std::string_view(line.data(), static_cast<size_t>(commas[0] - line.data())));
            // A time that reads is 19 ASCII characters, so the line is a record: the length
            // as the code page counts it is needed only for a time that does not read.
            DateTime t;
            if (!Time(field, t))
                return IsTimeFieldLength(field) ? Stop(r, n, "Type mismatch") : true;
            const int64_t secs = t - start;
            if (secs < std::numeric_limits<int32_t>::min() ||
                secs > std::numeric_limits<int32_t>::max())
                return Stop(r, n, "Overflow");
            // All value fields must be there before anything of the record is stored:
            // field j runs from comma j (the first one being the time field's) to the next.
            if (found < values) return Stop(r, n, "Subscript out of range");
            const size_t k = static_cast<size_t>(n);
            if (k == capRecords) {
                capRecords *= 2;
                r.times.Need(arena, capRecords, k);
                for (int j = 0; j < values; ++j) {
                    r.cols[static_cast<size_t>(j)].ends.Need(arena, capRecords, k);
                    r.cols[static_cast<size_t>(j)].values.Need(arena, capRecords, k);
                }
            }
            r.times.p[k] = t;
            // 16 bytes may be read from the start of every text of the line.
            const bool readBlocks =
                readable - (line.data() + line.size()) >= static_cast<ptrdiff_t>(kQuickCopy);
            for (int j = 0; j < values; ++j) {
                PartResult::Col& c = r.cols[static_cast<size_t>(j)];
                const char* from = commas[j] + 1;
                const size_t len = static_cast<size_t>(commas[j + 1] - from);
                if (used[j] + len > c.text.cap)
                    c.text.Need(arena, std::max(2 * c.text.cap, used[j] + len), used[j]);
                // Value texts are short: where both buffers have the room, a whole block of
                // 16 bytes is copied, which costs less than a call per text. What it writes
                // past the text is overwritten by the next one or never read.
                if (len <= kQuickCopy && readBlocks && used[j] + kQuickCopy <= c.text.cap) {
                    char block[kQuickCopy];
                    std::memcpy(block, from, kQuickCopy);
                    std::memcpy(c.text.p + used[j], block, kQuickCopy);
                } else {
                    std::memcpy(c.text.p + used[j], from, len);
                }
                used[j] += static_cast<uint32_t>(len);
                c.ends.p[k] = used[j];
                const std::string_view text(from, len);
                c.values.p[k] = len <= 8 && readBlocks ? PlotShortNumber(text) : PlotNumber(text);
            }
            ++n;
            return true;
        };
        ForEachLineWithCommas(part.data(), part.data() + part.size(), readable,
                              static_cast<size_t>(values) + 1, record);
        r.records = n;
    }
    static bool Stop(PartResult& r, int64_t n, const char* why) {
        r.records = n;
        r.failed = true;
        r.failure = why;
        return false;
    }
};

}  // namespace

void ParsePart(DateTime start, int values, std::string_view part, const char* readable,
               Arena& arena, PartResult& r) {
    PartParser p{start, values};
    p.Run(part, readable, arena, r);
}

}  // namespace tv::csvdetail
