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
#include "numtext.h"
#include "workers.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace tv {
namespace {

constexpr int64_t kCountBytes = int64_t{256} << 10;  // one range of the count
constexpr size_t kSlotBytes = size_t{256} << 10;     // one range of the parse
constexpr int kFieldChars = 19;

// A file read in ranges by several threads at once, with plain positioned reads. A line
// belongs to the range in which it begins.
class RangeFile {
  public:
    explicit RangeFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Fail("File not found");
        size_ = file_.size();
    }
    int64_t Size() const { return size_; }

    // The whole lines that begin in [at, at + bytes) into out[0..size).
    void Lines(int64_t at, int64_t bytes, BigVector<char>& out, size_t& size) {
        size = 0;
        if (at >= size_) return;
        // One byte before the range tells whether a line begins at its first byte.
        const int64_t from = at > 0 ? at - 1 : 0;
        const size_t want = static_cast<size_t>(std::min(at + bytes, size_) - from);
        if (out.size() < want) out.resize(want);
        size_t have = Read(from, out.data(), want);
        size_t begin = 0;
        if (at > 0) {
            const void* nl = std::memchr(out.data(), '\n', have);
            if (!nl) return;  // the range lies inside one line
            begin = static_cast<size_t>(static_cast<const char*>(nl) - out.data()) + 1;
        }
        if (begin >= have) return;
        // The last line runs on to its end beyond the range.
        while (out[have - 1] != '\n' && from + static_cast<int64_t>(have) < size_) {
            const size_t more = std::max<size_t>(have / 2, size_t{64} << 10);
            if (out.size() < have + more) out.resize(have + more);
            const size_t got = Read(from + static_cast<int64_t>(have), out.data() + have, more);
            if (got == 0) break;
            const void* nl = std::memchr(out.data() + have, '\n', got);
            have += nl ? static_cast<size_t>(static_cast<const char*>(nl) - (out.data() + have)) + 1
                       : got;
        }
        std::memmove(out.data(), out.data() + begin, have - begin);
        size = have - begin;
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

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool IsAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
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
    static const double kScale[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(m) / kScale[decimals];
    return static_cast<float>(negative ? -v : v);
}

// ---- the parse of one part -----------------------------------------------------------------

// An array that grows but never shrinks and leaves its elements unset, so that a part reused
// from block to block touches only the memory it fills.
template <class T>
struct Scratch {
    std::unique_ptr<T[]> p;
    size_t cap = 0;
    T* Ensure(size_t n) {
        if (n > cap) {
            p.reset(new T[n]);
            cap = n;
        }
        return p.get();
    }
};

// The records of one part of a block: times, and per value slot the texts one after the
// other with their end offsets and plotted numbers.
struct PartResult {
    int64_t records = 0;
    Scratch<DateTime> times;
    struct Col {
        Scratch<char> text;
        Scratch<uint32_t> ends;
        Scratch<float> values;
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
            int h, mi, s;
            if (f[10] != ' ' || f[13] != ':' || f[16] != ':' || !Digits(&f[11], 2, h) ||
                !Digits(&f[14], 2, mi) || !Digits(&f[17], 2, s) || h > 23 || mi > 59 || s > 59)
                return false;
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

    void Run(std::string_view part, PartResult& r) {
        // A record line holds at least its 19-character time and a line end.
        const size_t most = part.size() / (kFieldChars + 1) + 1;
        DateTime* times = r.times.Ensure(most);
        char* text[9];
        uint32_t* ends[9];
        float* nums[9];
        uint32_t used[9] = {};
        for (int j = 0; j < values; ++j) {
            PartResult::Col& s = r.cols[static_cast<size_t>(j)];
            text[j] = s.text.Ensure(part.size());
            ends[j] = s.ends.Ensure(most);
            nums[j] = s.values.Ensure(most);
        }
        int64_t n = 0;
        ForEachLine(part.data(), part.data() + part.size(), [&](std::string_view line) {
            if (line.empty() || line[0] == ';') return true;
            const char* p = line.data();
            const char* e = p + line.size();
            const char* comma = static_cast<const char*>(std::memchr(p, ',', line.size()));
            const std::string_view field =
                TrimBlanks(std::string_view(p, static_cast<size_t>((comma ? comma : e) - p)));
            if (!IsTimeFieldLength(field)) return true;
            DateTime t;
            if (!Time(field, t)) return Stop(r, n, "Type mismatch");
            const int64_t secs = t - start;
            if (secs < std::numeric_limits<int32_t>::min() ||
                secs > std::numeric_limits<int32_t>::max())
                return Stop(r, n, "Overflow");
            // All value fields must be there before anything of the record is stored.
            const char* from[9];
            const char* to[9];
            const char* at = comma;
            for (int j = 0; j < values; ++j) {
                if (!at) return Stop(r, n, "Subscript out of range");
                from[j] = at + 1;
                at = static_cast<const char*>(
                    std::memchr(from[j], ',', static_cast<size_t>(e - from[j])));
                to[j] = at ? at : e;
            }
            times[n] = t;
            for (int j = 0; j < values; ++j) {
                const size_t len = static_cast<size_t>(to[j] - from[j]);
                std::memcpy(text[j] + used[j], from[j], len);
                used[j] += static_cast<uint32_t>(len);
                ends[j][n] = used[j];
                nums[j][n] = PlotNumber(std::string_view(from[j], len));
            }
            ++n;
            return true;
        });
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

CsvCount CountCsvFile(const QString& path) {
    RangeFile file(path);
    const int64_t ranges = (file.Size() + kCountBytes - 1) / kCountBytes;
    struct Range {
        int64_t records = 0;
        std::string first;
        std::array<int64_t, 9> bytes{};
        std::string failure;
    };
    std::vector<Range> counted(static_cast<size_t>(ranges));
    WorkerPool::Get().ForAll(static_cast<size_t>(ranges), [&](size_t i) {
        thread_local BigVector<char> buffer;
        Range& r = counted[i];
        try {
            size_t size = 0;
            file.Lines(static_cast<int64_t>(i) * kCountBytes, kCountBytes, buffer, size);
            ForEachLine(buffer.data(), buffer.data() + size, [&](std::string_view line) {
                if (line.empty() || line[0] == ';') return true;
                const char* e = line.data() + line.size();
                const char* comma =
                    static_cast<const char*>(std::memchr(line.data(), ',', line.size()));
                if (!IsTimeFieldLength(TrimBlanks(std::string_view(
                        line.data(), static_cast<size_t>((comma ? comma : e) - line.data())))))
                    return true;
                if (r.records++ == 0) r.first.assign(line);
                for (size_t j = 0; j < 9 && comma; ++j) {
                    const char* from = comma + 1;
                    comma = static_cast<const char*>(
                        std::memchr(from, ',', static_cast<size_t>(e - from)));
                    r.bytes[j] += (comma ? comma : e) - from;
                }
                return true;
            });
        } catch (const std::exception& e) {
            r.failure = e.what();
        }
    });
    CsvCount count;
    for (Range& r : counted) {
        if (!r.failure.empty()) Fail(r.failure);
        if (r.records > 0 && !count.found) {
            count.found = true;
            count.firstRecord = std::move(r.first);
        }
        count.records += r.records;
        for (size_t j = 0; j < 9; ++j) count.valueBytes[j] += r.bytes[j];
    }
    return count;
}

namespace {

// One block of whole lines on its way: read by the calling thread, parsed by a worker,
// stored by the calling thread in file order. Kept from load to load, so that their memory
// is touched once.
struct Slot {
    BigVector<char> text;
    size_t size = 0;
    PartResult result;
    std::atomic<bool> parsed{false};
};

std::vector<std::unique_ptr<Slot>>& Ring(size_t n) {
    static std::vector<std::unique_ptr<Slot>> blocks;
    while (blocks.size() < n) blocks.push_back(std::make_unique<Slot>());
    return blocks;
}

// Gives back what one very long line made a slot hold.
void TrimRing() {
    constexpr size_t kKeep = size_t{16} << 20;
    for (auto& s : Ring(0))
        if (s->text.capacity() > kKeep || s->result.cols[0].text.cap > kKeep)
            s = std::make_unique<Slot>();
}

}  // namespace

CsvParse ParseCsvFile(const QString& path, DateTime start, int64_t maxRecords, int valueCount,
                      CsvParseOut& out, const std::function<void()>& yield,
                      const std::array<int64_t, 9>* textBytes) {
    RangeFile file(path);
    CsvParse res;
    const int v = std::clamp(valueCount, 0, 9);
    int64_t room = std::min(maxRecords, out.time.UBound());
    for (int j = 0; j < v; ++j) room = std::min(room, out.slot[static_cast<size_t>(j)].UBound());
    if (v == 0 || room <= 0) return res;
    if (textBytes)
        for (int j = 0; j < v; ++j)
            out.slot[static_cast<size_t>(j)].ReserveBytes(
                static_cast<size_t>((*textBytes)[static_cast<size_t>(j)]) + 64);
    WorkerPool& pool = WorkerPool::Get();
    // Enough blocks on their way to keep every worker busy while this thread stores.
    const size_t ring = static_cast<size_t>(pool.Size()) + 4;
    std::vector<std::unique_ptr<Slot>>& blocks = Ring(ring);
    std::deque<Slot*> flight;
    size_t nextSlot = 0;
    const int64_t ranges =
        (file.Size() + static_cast<int64_t>(kSlotBytes) - 1) / static_cast<int64_t>(kSlotBytes);
    int64_t next = 0;
    bool stop = false;

    auto submit = [&](Slot* slot, int64_t range) {
        slot->parsed = false;
        slot->result.records = 0;
        slot->result.failed = false;
        slot->result.failure.clear();
        pool.Submit([slot, range, start, v, &file] {
            try {
                file.Lines(range * static_cast<int64_t>(kSlotBytes), kSlotBytes, slot->text,
                           slot->size);
                PartParser p{start, v};
                p.Run(std::string_view(slot->text.data(), slot->size), slot->result);
            } catch (const std::exception& e) {
                // Records before the failing one stay; this block ends the parse.
                slot->result.failed = true;
                slot->result.failure = e.what();
            }
            slot->parsed.store(true, std::memory_order_release);
        });
        flight.push_back(slot);
    };
    // Stores a parsed block after those before it; false when the parse ends with it.
    auto store = [&](const PartResult& r) {
        const int64_t take = std::min(r.records, room - res.stored);
        std::copy(r.times.p.get(), r.times.p.get() + take, out.time.data() + res.stored);
        for (int j = 0; j < v; ++j) {
            const PartResult::Col& c = r.cols[static_cast<size_t>(j)];
            TextColumn& col = out.slot[static_cast<size_t>(j)];
            const size_t bytes = take > 0 ? c.ends.p[take - 1] : 0;
            const TextStore& st = *col.Store();
            if (st.buffer.size() + bytes > st.buffer.capacity()) {
                // Size the texts for the whole file from those seen so far, with a margin
                // that shrinks as the file goes on, so the buffer grows seldom and little.
                const double seen = static_cast<double>(st.buffer.size() + bytes);
                const double done = static_cast<double>(res.stored + take);
                const double part = done / static_cast<double>(room);
                col.ReserveBytes(static_cast<size_t>(seen / done * static_cast<double>(room) *
                                                     (1.01 + 0.04 * (1 - part))) +
                                 4096);
            }
            col.AppendRaw(c.text.p.get(), c.ends.p.get(), c.values.p.get(),
                          static_cast<size_t>(take));
        }
        res.stored += take;
        if (res.stored >= room) return false;
        if (r.failed) {
            res.failed = true;
            res.failure = r.failure;
            return false;
        }
        return true;
    };

    try {
        for (;;) {
            while (!stop && next < ranges && flight.size() < ring) {
                submit(blocks[nextSlot].get(), next++);
                nextSlot = (nextSlot + 1) % ring;
            }
            if (flight.empty()) break;
            Slot* oldest = flight.front();
            while (!oldest->parsed.load(std::memory_order_acquire))
                if (!pool.RunOne()) pool.WaitForAny(std::chrono::milliseconds(5));
            flight.pop_front();
            if (!stop && !store(oldest->result)) stop = true;
            if (yield) yield();
        }
    } catch (...) {
        // Nothing may outlive this call while a worker still reads a slot.
        for (Slot* s : flight)
            while (!s->parsed.load(std::memory_order_acquire))
                if (!pool.RunOne()) pool.WaitForAny(std::chrono::milliseconds(5));
        throw;
    }
    TrimRing();
    return res;
}

}  // namespace tv
