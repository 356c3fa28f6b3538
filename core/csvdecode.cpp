#include "csvdecode.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "bigalloc.h"
#include "codepage.h"
#include "error.h"
#include "numtext.h"
#include "workers.h"

namespace tv {
namespace {

constexpr size_t kBlockBytes = size_t{2} << 20;   // one read of the count
constexpr size_t kSlotBytes = size_t{128} << 10;  // one block of the parse
constexpr int kFieldChars = 19;

// Reads a file in blocks of whole lines, with plain reads: what the previous read left of a
// line first, then more of the file; a line longer than the buffer makes it grow.
class LineFeed {
  public:
    explicit LineFeed(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Fail("File not found");
    }
    // The next block into out[0..size); false at the end of the file.
    bool Fill(BigVector<char>& out, size_t& size, size_t bytes) {
        if (out.size() < carry_.size() + bytes) out.resize(carry_.size() + bytes);
        std::memcpy(out.data(), carry_.data(), carry_.size());
        size_t have = carry_.size();
        carry_.clear();
        for (;;) {
            while (!eof_ && have < out.size()) {
                const qint64 got =
                    file_.read(out.data() + have, static_cast<qint64>(out.size() - have));
                if (got < 0) Fail("Device I/O error");
                if (got == 0) eof_ = true;
                have += static_cast<size_t>(got);
            }
            if (have == 0) return false;
            if (eof_) {
                size = have;
                return true;
            }
            const void* nl = memrchr(out.data(), '\n', have);
            if (nl) {
                size = static_cast<const char*>(nl) - out.data() + 1;
                carry_.assign(out.data() + size, out.data() + have);
                return true;
            }
            out.resize(out.size() * 2);
        }
    }

  private:
    QFile file_;
    std::vector<char> carry_;
    bool eof_ = false;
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

// Splits a block into parts that end at line ends, one per worker.
std::vector<std::string_view> SplitBlock(std::string_view block, int parts) {
    std::vector<std::string_view> out;
    const size_t per = std::max<size_t>(block.size() / static_cast<size_t>(parts), 1 << 16);
    size_t at = 0;
    while (at < block.size()) {
        size_t end = std::min(block.size(), at + per);
        if (end < block.size()) {
            const void* nl = std::memchr(block.data() + end, '\n', block.size() - end);
            end = nl ? static_cast<const char*>(nl) - block.data() + 1 : block.size();
        }
        out.push_back(block.substr(at, end - at));
        at = end;
    }
    return out;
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
    LineFeed feed(path);
    WorkerPool& pool = WorkerPool::Get();
    CsvCount count;
    BigVector<char> buffer;
    size_t size = 0;
    std::vector<int64_t> n;
    std::vector<std::string_view> first;
    while (feed.Fill(buffer, size, kBlockBytes)) {
        const std::vector<std::string_view> parts =
            SplitBlock(std::string_view(buffer.data(), size), pool.Size());
        n.assign(parts.size(), 0);
        first.assign(parts.size(), {});
        pool.ForAll(parts.size(), [&](size_t i) {
            int64_t c = 0;
            ForEachLine(parts[i].data(), parts[i].data() + parts[i].size(),
                        [&](std::string_view line) {
                            if (line.empty() || line[0] == ';') return true;
                            if (!IsTimeFieldLength(FirstField(line))) return true;
                            if (c++ == 0) first[i] = line;
                            return true;
                        });
            n[i] = c;
        });
        for (size_t i = 0; i < parts.size(); ++i) {
            if (n[i] > 0 && !count.found) {
                count.found = true;
                count.firstRecord.assign(first[i]);
            }
            count.records += n[i];
        }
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
                      CsvParseOut& out, const std::function<void()>& yield) {
    LineFeed feed(path);
    CsvParse res;
    const int v = std::clamp(valueCount, 0, 9);
    int64_t room = std::min(maxRecords, out.time.UBound());
    for (int j = 0; j < v; ++j) room = std::min(room, out.slot[static_cast<size_t>(j)].UBound());
    if (v == 0 || room <= 0) return res;
    WorkerPool& pool = WorkerPool::Get();
    // Enough blocks on their way to keep every worker busy while this thread stores.
    const size_t ring = static_cast<size_t>(pool.Size()) + 4;
    std::vector<std::unique_ptr<Slot>>& blocks = Ring(ring);
    std::deque<Slot*> flight;
    size_t nextSlot = 0;
    bool eof = false, stop = false;
    std::string readFailure;

    auto submit = [&](Slot* slot) {
        slot->parsed = false;
        slot->result.records = 0;
        slot->result.failed = false;
        slot->result.failure.clear();
        pool.Submit([slot, start, v] {
            try {
                PartParser p{start, v};
                p.Run(std::string_view(slot->text.data(), slot->size), slot->result);
            } catch (const std::exception&) {
                // Records before the failing one stay; this block ends the parse.
                slot->result.failed = true;
                slot->result.failure = "Out of memory";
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
            while (!stop && !eof && readFailure.empty() && flight.size() < ring) {
                Slot* slot = blocks[nextSlot].get();
                try {
                    if (!feed.Fill(slot->text, slot->size, kSlotBytes)) {
                        eof = true;
                        break;
                    }
                } catch (const RuntimeError& e) {
                    readFailure = e.Description();  // the blocks read before still count
                    break;
                }
                nextSlot = (nextSlot + 1) % ring;
                submit(slot);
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
    if (!stop && !readFailure.empty()) {
        res.failed = true;
        res.failure = readFailure;
    }
    TrimRing();
    return res;
}

}  // namespace tv
