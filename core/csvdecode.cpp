#include "csvdecode.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "bigalloc.h"
#include "codepage.h"
#include "error.h"
#include "fileaccess.h"
#include "numtext.h"
#include "workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace tv {
namespace {

constexpr int64_t kRangeBytes = int64_t{64} << 10;  // one range of the file
// What is read past a range for the end of its last line, at first: a data line ends within
// it, and what is read past that line is read again with the next range.
constexpr size_t kLineEndBytes = size_t{4} << 10;
constexpr int64_t kCountRanges = 8;  // ranges of one task of the count
constexpr int kFieldChars = 19;
constexpr size_t kQuickCopy = 16;  // value texts up to this long are copied as one block
// A longer line is no data line: the reader takes no more of it than this and goes on after it.
constexpr size_t kLongestLine = kLongestCsvLine;
// The lines of a range hold more bytes than this only when the last of them is long.
constexpr size_t kPartBytes = size_t{1} << 20;

// Memory for the ranges on their way through the workers: a few chunks, kept from load to
// load and handed out anew at each, so that only the first load pays for their pages.
// What only a long line needs comes from blocks that each hold the longest line, taken while
// a range needs one and given back after: the chunks never free, so a long line grown in
// them would stay, and cost every step it grew by. Few blocks are ever in use at once, and
// their pages come as a line is read into them.
class Arena {
  public:
    static constexpr size_t kLongBlock =
        static_cast<size_t>(kRangeBytes) + kLongestLine + (size_t{64} << 10);

    void Reset() {
        chunk_ = 0;
        used_ = 0;
        FreeLong();
    }
    // The chunks go; nothing may use them any more.
    void FreeChunks() {
        chunks_.clear();
        chunk_ = 0;
        used_ = 0;
    }
    // The blocks of long lines go; nothing may use them any more.
    void FreeLong() {
        free_.clear();
        blocks_.clear();
    }
    void* Take(size_t bytes) {
        std::lock_guard<std::mutex> lock(m_);
        bytes = (bytes + 63) / 64 * 64;
        while (chunk_ < chunks_.size() && used_ + bytes > chunks_[chunk_].size()) {
            ++chunk_;
            used_ = 0;
        }
        // A new chunk's pages come as the ranges are read into it, so making it runs no other
        // task here, and one thread makes it while the others wait for it.
        if (chunk_ == chunks_.size()) chunks_.emplace_back(std::max(bytes, kChunk));
        void* p = chunks_[chunk_].data() + used_;
        used_ += bytes;
        return p;
    }
    // A block of kLongBlock bytes until it is given back.
    char* TakeLong() {
        std::lock_guard<std::mutex> lock(m_);
        if (free_.empty()) {
            blocks_.emplace_back(kLongBlock);
            return blocks_.back().data();
        }
        char* b = free_.back();
        free_.pop_back();
        return b;
    }
    void GiveLong(char* block) {
        std::lock_guard<std::mutex> lock(m_);
        free_.push_back(block);
    }
    size_t Bytes() const {
        size_t b = 0;
        for (const auto& c : chunks_) b += c.size();
        return b;
    }

  private:
    static constexpr size_t kChunk = size_t{4} << 20;
    std::mutex m_;
    std::vector<LazyBigVector<char>> chunks_;
    size_t chunk_ = 0, used_ = 0;
    std::deque<LazyBigVector<char>> blocks_;
    std::vector<char*> free_;
};

// An array that grows on demand, keeping its first elements: in the arena's chunks, or in a
// block of its own while it holds more than a range of usual lines makes.
template <class T>
struct Span {
    T* p = nullptr;
    size_t cap = 0;
    // keep = 0 starts a range afresh.
    T* Need(Arena& arena, size_t n, size_t keep) {
        const bool big = n * sizeof(T) > kPartBytes;
        if (!big && keep == 0) GiveBack(arena);
        if (n > cap) {
            if (big) {
                if (n * sizeof(T) > Arena::kLongBlock) Fail("Out of memory");
                T* q = reinterpret_cast<T*>(arena.TakeLong());
                if (keep > 0) std::memcpy(q, p, keep * sizeof(T));
                p = q;
                own = reinterpret_cast<char*>(q);
                cap = Arena::kLongBlock / sizeof(T);
            } else {
                T* q = static_cast<T*>(arena.Take(n * sizeof(T)));
                if (keep > 0) std::memcpy(q, p, keep * sizeof(T));
                p = arenaP = q;
                cap = arenaCap = n;
            }
        }
        return p;
    }
    // The block of its own goes back to the arena; the chunks' storage is kept.
    void GiveBack(Arena& arena) {
        if (!own) return;
        arena.GiveLong(own);
        own = nullptr;
        p = arenaP;
        cap = arenaCap;
    }

  private:
    T* arenaP = nullptr;
    size_t arenaCap = 0;
    char* own = nullptr;
};

// A file read in ranges by several threads at once, with plain positioned reads. A line
// belongs to the range in which it begins.
class RangeFile {
  public:
    explicit RangeFile(const QString& path) : file_(path) {
        OpenForReading(file_, QIODevice::Unbuffered);
        size_ = file_.size();
    }
    int64_t Ranges() const { return (size_ + kRangeBytes - 1) / kRangeBytes; }

    // The whole lines that begin in range i: out[begin..begin + size). A last line longer
    // than kLongestLine is left out: no more of it is read than that, and the ranges after it
    // pass over the rest of it, as their lines begin after its end.
    void Lines(int64_t i, Arena& arena, Span<char>& out, size_t& begin, size_t& size) {
        size = 0;
        begin = 0;
        const int64_t at = i * kRangeBytes;
        if (at >= size_) return;
        // One byte before the range tells whether a line begins at its first byte.
        const int64_t from = at > 0 ? at - 1 : 0;
        const size_t want = static_cast<size_t>(std::min(at + kRangeBytes, size_) - from);
        char* buf = out.Need(arena, want + 4 * kLineEndBytes, 0);
        size_t have = Read(from, buf, want);
        if (at > 0) {
            const void* nl = std::memchr(buf, '\n', have);
            if (!nl) return;  // the range lies inside one line
            begin = static_cast<size_t>(static_cast<const char*>(nl) - buf) + 1;
        }
        if (begin >= have || buf[have - 1] == '\n') {
            size = have - begin;
            return;
        }
        // The last line runs on beyond the range, to its end or to the longest a line may be.
        const void* nl = memrchr(buf + begin, '\n', have - begin);
        const size_t last =
            nl ? static_cast<size_t>(static_cast<const char*>(nl) - buf) + 1 : begin;
        // Room for the longest line at once, taken only when the line outgrows the buffer:
        // its pages come as it is read, and it never moves again.
        const size_t most = last + kLongestLine + 1;
        while (buf[have - 1] != '\n' && from + static_cast<int64_t>(have) < size_ &&
               have - last <= kLongestLine) {
            // Read in steps of at most a few pages past the line's end, growing with the
            // line.
            const size_t more = std::min(
                {std::max<size_t>(have - last, kLineEndBytes), size_t{1} << 20, most - have});
            if (have + more > out.cap) buf = out.Need(arena, most, have);
            const size_t got = Read(from + static_cast<int64_t>(have), buf + have, more);
            if (got == 0) break;
            const void* end = std::memchr(buf + have, '\n', got);
            have +=
                end ? static_cast<size_t>(static_cast<const char*>(end) - (buf + have)) + 1 : got;
        }
        size = (have - last > kLongestLine ? last : have) - begin;
    }

  private:
    // Reads up to n bytes at offset; fewer only at the end of the file.
    size_t Read(int64_t offset, char* dst, size_t n) {
#if defined(Q_OS_UNIX)
        const int fd = file_.handle();
        size_t got = 0;
        while (got < n) {
            const ssize_t r = pread(fd, dst + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) Fail("Device I/O error");
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        return got;
#else
        std::lock_guard<std::mutex> lock(m_);
        if (!file_.seek(offset)) Fail("Device I/O error");
        const qint64 r = file_.read(dst, static_cast<qint64>(n));
        if (r < 0) Fail("Device I/O error");
        return static_cast<size_t>(r);
#endif
    }

    QFile file_;
    int64_t size_ = 0;
#if !defined(Q_OS_UNIX)
    std::mutex m_;
#endif
};

// Calls fn(line) for every line of [p, e), without its line end.
template <class Fn>
void ForEachLine(const char* p, const char* e, Fn&& fn) {
    while (p < e) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(e - p)));
        const char* le = nl ? nl : e;
        const char* next = nl ? nl + 1 : e;
        if (le > p && le[-1] == '\r') --le;
        if (!fn(std::string_view(p, static_cast<size_t>(le - p)))) return;
        p = next;
    }
}

// Calls fn(line, commas, found) for every line of [p, e) as ForEachLine does, with the
// positions of the line's commas (all of them, or at least the first `most`) and after them
// the line's end: commas[found] == line.data() + line.size(). One pass over the bytes finds
// both. Bytes up to readable may be read, though they lie past e.
constexpr size_t kMostCommas = 10;
template <class Fn>
void ForEachLineWithCommas(const char* p, const char* e, const char* readable, size_t most,
                           Fn&& fn) {
    // Room for a block's commas more than `most` (at most kMostCommas): a block's commas
    // are all taken before their count is looked at.
    const char* commas[kMostCommas + 16];
    while (p < e) {
        size_t found = 0;
        const char* q = p;
        const char* nl = nullptr;
#if defined(__SSE2__)
        const __m128i newline = _mm_set1_epi8('\n');
        const __m128i comma = _mm_set1_epi8(',');
        for (; q < e && readable - q >= 16; q += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, newline)));
            unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, comma)));
            if (e - q < 16) {
                const unsigned inside = (1u << (e - q)) - 1;
                ends &= inside;
                marks &= inside;
            }
            if (ends) marks &= (ends & (0u - ends)) - 1;  // the commas before the line end
            for (; marks; marks &= marks - 1) commas[found++] = q + __builtin_ctz(marks);
            if (ends) {
                nl = q + __builtin_ctz(ends);
                break;
            }
            if (found >= most) {
                q += 16;
                break;
            }
        }
#endif
        // Near the end of what may be read a byte at a time; the rest of a line whose commas
        // are all found needs only its end.
        for (; !nl && q < e && found < most; ++q) {
            if (*q == '\n')
                nl = q;
            else if (*q == ',')
                commas[found++] = q;
        }
        if (!nl && q < e)
            nl = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(e - q)));
        const char* le = nl ? nl : e;
        const char* next = nl ? nl + 1 : e;
        if (le > p && le[-1] == '\r') --le;
        commas[found] = le;
        if (!fn(std::string_view(p, static_cast<size_t>(le - p)), commas, static_cast<int>(found)))
            return;
        p = next;
    }
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool IsAscii(std::string_view s) {
    // Eight bytes at a time: every line's first field comes here, in the count and the parse.
    const char* p = s.data();
    size_t n = s.size();
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        high |= w;
    }
    for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ULL) == 0;
}

// The trimmed first field and whether it has 19 characters as the code page counts them.
bool IsTimeFieldLength(std::string_view field) {
    if (field.size() < static_cast<size_t>(kFieldChars) || field.size() > 4 * kFieldChars)
        return false;
    if (IsAscii(field)) return field.size() == static_cast<size_t>(kFieldChars);
    return FromSystemBytes(field).size() == kFieldChars;
}

std::string_view FirstField(std::string_view line) {
    const size_t comma = line.find(',');
    return TrimBlanks(comma == std::string_view::npos ? line : line.substr(0, comma));
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

inline bool Digits(const char* p, int n, int& v) {
    v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(p[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + static_cast<int>(d);
    }
    return true;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

// The positions of the next commas in [p, e), at most `most` of them; returns how many.
int FindCommas(const char* p, const char* e, const char** out, int most) {
    int n = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    for (; p + 16 <= e; p += 16) {
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), comma)));
        while (mask) {
            out[n++] = p + __builtin_ctz(mask);
            if (n == most) return n;
            mask &= mask - 1;
        }
    }
#endif
    for (; p < e; ++p)
        if (*p == ',') {
            out[n++] = p;
            if (n == most) return n;
        }
    return n;
}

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

// ---- the parse of one range ----------------------------------------------------------------

// The records of one range: times, and per value slot the texts one after the other with
// their end offsets and plotted numbers.
struct PartResult {
    int64_t records = 0;
    Span<DateTime> times;
    struct Col {
        Span<char> text;
        Span<uint32_t> ends;
        Span<float> values;
    };
    std::array<Col, 9> cols;
    bool failed = false;
    std::string failure;
};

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

// One range of the file on its way: read and decoded by a worker, taken up by the calling
// thread in file order.
struct Slot {
    Span<char> text;
    size_t begin = 0, size = 0;  // the range's lines in text
    PartResult result;
    // What the count takes from the range.
    int64_t records = 0;
    std::string first;
    std::array<int64_t, 9> bytes{};
    int64_t sampled = 0;
    std::string failure;
    std::atomic<bool> ready{false};
    // False while the range's records are on their way into the columns after it was taken
    // up; the place is not given a new range before.
    std::atomic<bool> idle{true};
};

// The places and their memory, kept from the count to the parse that follows it. A pass
// takes them for its run; a pass begun meanwhile (from window events, or a count begun
// ahead on a worker) makes its own.
struct Ring {
    Arena arena;
    std::vector<std::unique_ptr<Slot>> places;
};
std::mutex spareLock;
std::unique_ptr<Ring> spareRing;

std::unique_ptr<Ring> TakeRing(size_t n) {
    std::unique_ptr<Ring> r;
    {
        std::lock_guard<std::mutex> lock(spareLock);
        r = std::move(spareRing);
    }
    if (!r) r = std::make_unique<Ring>();
    r->arena.Reset();
    while (r->places.size() < n) r->places.push_back(std::make_unique<Slot>());
    for (auto& s : r->places) {
        s->text = {};
        s->result = PartResult{};
    }
    return r;
}

// keepMemory: the arena's chunks stay for the pass that follows; else they go back to the
// system, so that a load's columns are all the memory it leaves. What one very long line
// made them hold goes back at once in any case.
void GiveBackRing(std::unique_ptr<Ring> r, bool keepMemory) {
    r->arena.FreeLong();
    if (!keepMemory || r->arena.Bytes() > (size_t{64} << 20)) r->arena.FreeChunks();
    std::lock_guard<std::mutex> lock(spareLock);
    spareRing = std::move(r);
}

// Runs work(slot, i, arena) on the workers for i = 0..ranges-1, a few ahead, and done(slot)
// on the calling thread in that order until it returns false; yield between. done may hand
// the slot to a task of its own, clearing idle, which the task sets again when it is through.
template <class Work, class Done>
void RunRanges(int64_t ranges, Work work, Done done, const std::function<void()>& yield,
               bool keepMemory) {
    WorkerPool& pool = WorkerPool::Get();
    // Enough ranges on their way to keep every worker busy while this thread takes them up.
    const size_t ahead = static_cast<size_t>(pool.Size()) + 2;
    // A few places more: a place taken up goes on storing while the next ones parse.
    const size_t places = ahead + 4;
    std::unique_ptr<Ring> ring = TakeRing(places);
    std::deque<Slot*> flight;
    int64_t next = 0;
    size_t nextSlot = 0;
    bool stop = false;
    // While the pass waits for a range, window events may run too: the workers go on, so a
    // slow paint does not hold the pass up.
    auto until = [&pool](const std::atomic<bool>& flag, const std::function<void()>& between) {
        while (!flag.load(std::memory_order_acquire)) {
            if (between) between();
            if (!pool.RunOne()) pool.WaitForAny(std::chrono::milliseconds(5));
        }
    };
    const std::function<void()> none;
    auto settle = [&] {
        for (Slot* s : flight) until(s->ready, none);
        for (auto& s : ring->places) until(s->idle, none);
    };
    try {
        for (;;) {
            while (!stop && next < ranges && flight.size() < ahead) {
                Slot* slot = ring->places[nextSlot].get();
                nextSlot = (nextSlot + 1) % places;
                until(slot->idle, yield);
                slot->ready = false;
                const int64_t i = next++;
                Arena* arena = &ring->arena;
                pool.Submit([slot, i, arena, &work] {
                    work(*slot, i, *arena);
                    slot->ready.store(true, std::memory_order_release);
                });
                flight.push_back(slot);
            }
            if (flight.empty()) break;
            Slot* oldest = flight.front();
            until(oldest->ready, yield);
            flight.pop_front();
            if (!stop && !done(*oldest)) stop = true;
            if (yield) yield();
        }
        settle();
    } catch (...) {
        // Nothing may outlive this call while a worker still uses a slot.
        settle();
        throw;
    }
    // A pass over a few ranges keeps them too: it used little of them, and making them anew
    // for every small file would cost more than reading it.
    GiveBackRing(std::move(ring), keepMemory || ranges <= static_cast<int64_t>(places));
}

}  // namespace

CsvLineKind ClassifyCsvLine(std::string_view line) {
    if (!line.empty() && line[0] == ';') return CsvLineKind::Header;
    if (IsBlank(line)) return CsvLineKind::Blank;
    return IsTimeFieldLength(FirstField(line)) ? CsvLineKind::Record : CsvLineKind::Other;
}

bool ParseCsvTime(std::string_view f, DateTime& t) {
    if (f.size() != static_cast<size_t>(kFieldChars)) return false;
    const char sep = f[4];
    if ((sep != '-' && sep != '/' && sep != '.') || f[7] != sep || f[10] != ' ' || f[13] != ':' ||
        f[16] != ':')
        return false;
    int y, m, d, h, mi, s;
    if (!Digits(&f[0], 4, y) || !Digits(&f[5], 2, m) || !Digits(&f[8], 2, d) ||
        !Digits(&f[11], 2, h) || !Digits(&f[14], 2, mi) || !Digits(&f[17], 2, s))
        return false;
    if (y < 100 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || h > 23 || mi > 59 || s > 59)
        return false;
    t = MakeDateTime(y, m, d, h, mi, s);
    return true;
}

DateTime CsvStartTime(std::string_view firstRecordLine) {
    const QString line = FromSystemBytes(firstRecordLine);
    auto part = [&](int from, int len) { return ToInt32(LeadingNumber(line.mid(from - 1, len))); };
    const int32_t year = part(1, 4), month = part(6, 2), day = part(9, 2);
    const int32_t hour = part(12, 2), minute = part(15, 2), second = part(18, 2);
    const int64_t secs = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    if (secs < std::numeric_limits<int32_t>::min() || secs > std::numeric_limits<int32_t>::max())
        Fail("Overflow");
    return DateSerial(year, month, day) * kSecondsPerDay + secs;
}

CsvCount CountCsvFile(const QString& path, const std::function<void()>& yield) {
    RangeFile file(path);
    CsvCount count;
    auto work = [&file](Slot& slot, int64_t i, Arena& arena) {
        slot.records = 0;
        slot.sampled = 0;
        slot.first.clear();
        slot.bytes = {};
        slot.failure.clear();
        try {
            // A task counts a few ranges one after the other in one buffer.
            const int64_t end = std::min(file.Ranges(), (i + 1) * kCountRanges);
            for (int64_t r = i * kCountRanges; r < end; ++r) {
                file.Lines(r, arena, slot.text, slot.begin, slot.size);
                const char* lines = slot.text.p + slot.begin;
                ForEachLine(lines, lines + slot.size, [&](std::string_view line) {
                    if (line.empty() || line[0] == ';') return true;
                    const char* e = line.data() + line.size();
                    const char* comma =
                        static_cast<const char*>(std::memchr(line.data(), ',', line.size()));
                    if (!IsTimeFieldLength(TrimBlanks(std::string_view(
                            line.data(), static_cast<size_t>((comma ? comma : e) - line.data())))))
                        return true;
                    if (slot.records++ == 0) slot.first.assign(line.substr(0, kFirstRecordBytes));
                    // The value bytes of every eighth record are enough to size the texts.
                    if ((slot.records & 7) != 1 || !comma) return true;
                    ++slot.sampled;
                    const char* more[9];
                    const int found = FindCommas(comma + 1, e, more, 9);
                    for (int j = 0; j <= found && j < 9; ++j) {
                        const char* from = (j == 0 ? comma : more[j - 1]) + 1;
                        slot.bytes[static_cast<size_t>(j)] += (j < found ? more[j] : e) - from;
                    }
                    return true;
                });
            }
        } catch (const std::exception& e) {
            slot.failure = e.what();
        }
        slot.text.GiveBack(arena);
    };
    std::string failure;
    int64_t sampled = 0;
    std::array<int64_t, 9> bytes{};
    auto done = [&](Slot& slot) {
        if (!slot.failure.empty()) {
            failure = slot.failure;
            return false;
        }
        if (slot.records > 0 && !count.found) {
            count.found = true;
            count.firstRecord = slot.first;
        }
        count.records += slot.records;
        sampled += slot.sampled;
        for (size_t j = 0; j < 9; ++j) bytes[j] += slot.bytes[j];
        return true;
    };
    // The parse that follows reads with the count's memory.
    RunRanges((file.Ranges() + kCountRanges - 1) / kCountRanges, work, done, yield, true);
    if (!failure.empty()) Fail(failure);
    // Scaled from the sampled records, with a margin for what the samples missed.
    for (size_t j = 0; j < 9 && sampled > 0; ++j)
        count.valueBytes[j] =
            static_cast<int64_t>(static_cast<double>(bytes[j]) / static_cast<double>(sampled) *
                                 static_cast<double>(count.records) * 1.015) +
            64;
    return count;
}

CsvParse ParseCsvFile(const QString& path, DateTime start, int64_t maxRecords, int valueCount,
                      CsvParseOut& out, const std::function<void()>& yield,
                      const std::array<int64_t, 9>* textBytes) {
    RangeFile file(path);
    CsvParse res;
    const int v = std::clamp(valueCount, 0, 9);
    int64_t room = std::min(maxRecords, out.time.UBound());
    for (int j = 0; j < v; ++j) room = std::min(room, out.slot[static_cast<size_t>(j)].UBound());
    if (v == 0 || room <= 0) return res;
    // The workers store each range where it belongs as soon as the ranges before it are
    // counted, so the columns are written once, on every core, while later ranges parse.
    std::vector<std::unique_ptr<TextFill>> fills;
    std::array<size_t, 9> used{};
    for (int j = 0; j < v; ++j) {
        const size_t jj = static_cast<size_t>(j);
        fills.push_back(std::make_unique<TextFill>(
            out.slot[jj], textBytes ? static_cast<size_t>((*textBytes)[jj]) + 64 : 0));
    }
    TimeFill timeFill(out.time);
    DateTime* times = timeFill.Times();
    BigFillGroup::FillNow();  // all the storage is made

    auto work = [&file, start, v](Slot& slot, int64_t i, Arena& arena) {
        PartResult& r = slot.result;
        r.records = 0;
        r.failed = false;
        r.failure.clear();
        try {
            file.Lines(i, arena, slot.text, slot.begin, slot.size);
            PartParser p{start, v};
            p.Run(std::string_view(slot.text.p + slot.begin, slot.size),
                  slot.text.p + slot.text.cap, arena, r);
            slot.text.GiveBack(arena);  // the texts are copied out
        } catch (const std::exception& e) {
            // Records before the failing one stay; this range ends the parse.
            r.failed = true;
            r.failure = e.what();
        }
    };
    // Ranges on their way into the columns, in file order: how many records each stores.
    struct Storing {
        int64_t records;
        std::atomic<bool> done{false};
    };
    std::deque<std::unique_ptr<Storing>> storing;
    WorkerPool& pool = WorkerPool::Get();
    auto commit = [&](bool all) {
        while (!storing.empty()) {
            Storing& s = *storing.front();
            if (!s.done.load(std::memory_order_acquire)) {
                if (!all) return;
                if (!pool.RunOne()) pool.WaitForAny(std::chrono::milliseconds(5));
                continue;
            }
            // Times and texts become stored together, so a reader never sees one without
            // the other.
            for (auto& f : fills) f->Commit(s.records);
            timeFill.Commit(s.records);
            storing.pop_front();
        }
    };
    // Takes up a parsed range after those before it; false when the parse ends with it.
    auto done = [&](Slot& slot) {
        const PartResult& r = slot.result;
        const int64_t take = std::min(r.records, room - res.stored);
        std::array<size_t, 9> at{};
        for (int j = 0; j < v; ++j) {
            const size_t jj = static_cast<size_t>(j);
            const size_t bytes = take > 0 ? r.cols[jj].ends.p[take - 1] : 0;
            TextFill& fill = *fills[jj];
            if (used[jj] + bytes > fill.TextRoom()) {
                // More than counted (the file grew): size the texts for the whole file from
                // those seen so far, with a margin that shrinks as the file goes on. Nothing
                // may be written while the storage moves.
                commit(true);
                const double seen = static_cast<double>(used[jj] + bytes);
                const double stored = static_cast<double>(res.stored + take);
                const double part = stored / static_cast<double>(room);
                const double estimate =
                    seen / stored * static_cast<double>(room) * (1.01 + 0.04 * (1 - part)) + 4096;
                // An estimate past what a column can hold must not refuse texts that fit.
                constexpr double kMost = std::numeric_limits<uint32_t>::max();
                fill.Grow(
                    std::max(used[jj] + bytes, static_cast<size_t>(std::min(estimate, kMost))));
            }
            at[jj] = used[jj];
            used[jj] += bytes;
        }
        if (take > 0) {
            const int64_t record = res.stored;
            storing.push_back(std::make_unique<Storing>());
            Storing* mark = storing.back().get();
            mark->records = take;
            slot.idle.store(false, std::memory_order_relaxed);
            // Before the parses waiting: the place is needed again soon.
            pool.SubmitFirst([&slot, &fills, mark, at, take, record, times, v] {
                const PartResult& r = slot.result;
                std::copy(r.times.p, r.times.p + take, times + record);
                for (int j = 0; j < v; ++j) {
                    const size_t jj = static_cast<size_t>(j);
                    const PartResult::Col& c = r.cols[jj];
                    TextFill& fill = *fills[jj];
                    std::memcpy(fill.Text() + at[jj], c.text.p, c.ends.p[take - 1]);
                    const int64_t element = record;
                    uint32_t* ends = fill.Ends() + element;
                    const uint32_t base = static_cast<uint32_t>(at[jj]);
                    for (int64_t k = 0; k < take; ++k) ends[k] = base + c.ends.p[k];
                    std::memcpy(fill.Values() + element, c.values.p,
                                static_cast<size_t>(take) * sizeof(float));
                    fill.SumRuns(element, take);
                }
                mark->done.store(true, std::memory_order_release);
                slot.idle.store(true, std::memory_order_release);
            });
        }
        res.stored += take;
        commit(false);
        if (res.stored >= room) return false;
        if (r.failed) {
            res.failed = true;
            res.failure = r.failure;
            return false;
        }
        return true;
    };
    try {
        RunRanges(file.Ranges(), work, done, yield, false);
    } catch (const std::exception& e) {
        // The columns could not grow: the parse ends there, with the records stored before.
        commit(true);
        res.failed = true;
        res.failure = e.what();
        return res;
    } catch (...) {
        commit(true);
        throw;
    }
    commit(true);
    return res;
}

}  // namespace tv
