#include "csvdecode.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bigalloc.h"
#include "codepage.h"
#include "error.h"
#include "numtext.h"

namespace tv {
namespace {

constexpr size_t kBlockBytes = size_t{2} << 20;
constexpr int kFieldChars = 19;

// Threads that live for the program, so that a load starts none of its own.
class WorkerPool {
  public:
    static WorkerPool& Get() {
        static WorkerPool pool(
            static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));
        return pool;
    }
    int Size() const { return static_cast<int>(threads_.size()) + 1; }

    // Runs fn(0..n-1) on the workers; Wait() takes part and returns when all have run.
    void Launch(size_t n, std::function<void(size_t)> fn) {
        auto job = std::make_shared<Job>();
        job->fn = std::move(fn);
        job->count = n;
        job->pending = n;
        {
            std::lock_guard<std::mutex> lock(m_);
            job_ = job;
            ++generation_;
        }
        wake_.notify_all();
    }
    void Wait() {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(m_);
            job = job_;
        }
        if (!job) return;
        Work(*job);
        std::unique_lock<std::mutex> lock(m_);
        done_.wait(lock, [&] { return job->pending == 0; });
        if (job_ == job) job_.reset();
    }

  private:
    struct Job {
        std::function<void(size_t)> fn;
        size_t count = 0;
        std::atomic<size_t> next{0};
        size_t pending = 0;  // guarded by the pool's mutex
    };

    explicit WorkerPool(int size) {
        for (int i = 1; i < size; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void Loop() {
        uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
                job = job_;
            }
            if (job) Work(*job);
        }
    }
    void Work(Job& job) {
        for (;;) {
            const size_t i = job.next.fetch_add(1);
            if (i >= job.count) return;
            job.fn(i);
            std::lock_guard<std::mutex> lock(m_);
            if (--job.pending == 0) done_.notify_all();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::shared_ptr<Job> job_;
    uint64_t generation_ = 0;
    bool stop_ = false;
};

// Whole lines of a file in large blocks, read with plain reads into two buffers used in turn,
// so that a block stays valid while the next one is read. A line longer than a buffer makes
// the buffer grow; lines are never cut.
class BlockReader {
  public:
    explicit BlockReader(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Fail("File not found");
        for (auto& b : buf_) b.resize(kBlockBytes);
    }

    // The next block of whole lines (the last one may lack its line end); false at the end.
    bool Next(std::string_view& block) {
        BigVector<char>& out = buf_[turn_];
        const BigVector<char>& in = buf_[1 - turn_];
        size_t have = restLen_;
        if (have > 0) {
            if (out.size() < have + kBlockBytes) out.resize(have + kBlockBytes);
            std::memmove(out.data(), in.data() + restAt_, have);
        }
        restLen_ = 0;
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
                block = std::string_view(out.data(), have);
                break;
            }
            const void* nl = memrchr(out.data(), '\n', have);
            if (nl) {
                const size_t end = static_cast<const char*>(nl) - out.data() + 1;
                block = std::string_view(out.data(), end);
                restAt_ = end;
                restLen_ = have - end;
                break;
            }
            out.resize(out.size() * 2);  // one line longer than the buffer
        }
        turn_ = 1 - turn_;
        return true;
    }

  private:
    QFile file_;
    BigVector<char> buf_[2];
    int turn_ = 0;
    size_t restAt_ = 0, restLen_ = 0;
    bool eof_ = false;
};

// The block after the current one, read while the workers decode the current one.
struct Ahead {
    std::string_view block;
    bool have = false;
    std::string failure;
};
Ahead ReadAhead(BlockReader& reader) {
    Ahead a;
    try {
        a.have = reader.Next(a.block);
    } catch (const RuntimeError& e) {
        a.failure = e.Description();
    }
    return a;
}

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
    BlockReader reader(path);
    WorkerPool& pool = WorkerPool::Get();
    CsvCount count;
    std::vector<int64_t> n;
    std::vector<std::string_view> first;
    std::string_view block;
    bool have = reader.Next(block);
    while (have) {
        const std::vector<std::string_view> parts = SplitBlock(block, pool.Size());
        n.assign(parts.size(), 0);
        first.assign(parts.size(), {});
        pool.Launch(parts.size(), [&](size_t i) {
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
        const Ahead next = ReadAhead(reader);  // the other buffer, while the workers run
        pool.Wait();
        for (size_t i = 0; i < parts.size(); ++i) {
            if (n[i] > 0 && !count.found) {
                count.found = true;
                count.firstRecord.assign(first[i]);
            }
            count.records += n[i];
        }
        if (!next.failure.empty()) Fail(next.failure);
        block = next.block;
        have = next.have;
    }
    return count;
}

namespace {

// The parts of the block being parsed; kept from block to block and load to load, so their
// memory is touched once.
std::vector<PartResult>& PartResults(size_t n) {
    static std::vector<PartResult> parts;
    if (parts.size() < n) parts.resize(n);
    for (size_t i = 0; i < n; ++i) {
        PartResult& r = parts[i];
        r.records = 0;
        r.failed = false;
        r.failure.clear();
    }
    return parts;
}

// Gives back what one very long line made the parts hold.
void TrimPartResults() {
    constexpr size_t kKeep = size_t{16} << 20;
    for (PartResult& r : PartResults(0))
        if (r.times.cap * sizeof(DateTime) > kKeep || r.cols[0].text.cap > kKeep) r = PartResult();
}

}  // namespace

CsvParse ParseCsvFile(const QString& path, DateTime start, int64_t maxRecords, int valueCount,
                      CsvParseOut& out, const std::function<void()>& yield) {
    BlockReader reader(path);
    CsvParse res;
    const int v = std::clamp(valueCount, 0, 9);
    int64_t room = std::min(maxRecords, out.time.UBound());
    for (int j = 0; j < v; ++j) room = std::min(room, out.slot[static_cast<size_t>(j)].UBound());
    if (v == 0 || room <= 0) return res;
    WorkerPool& pool = WorkerPool::Get();
    bool reserved = false;
    std::vector<int64_t> take;
    std::vector<int64_t> at;  // where each part's records begin in the columns
    std::vector<std::string> appendFailure(static_cast<size_t>(v) + 1);

    std::string_view block;
    bool have = false;
    try {
        have = reader.Next(block);
    } catch (const RuntimeError& e) {
        res.failed = true;
        res.failure = e.Description();
        return res;
    }
    while (have) {
        const std::vector<std::string_view> parts = SplitBlock(block, pool.Size());
        std::vector<PartResult>& results = PartResults(parts.size());
        pool.Launch(parts.size(), [&](size_t i) {
            try {
                PartParser p{start, v};
                p.Run(parts[i], results[i]);
            } catch (const std::exception&) {
                // Records before the failing one stay; this part ends the parse.
                results[i].failed = true;
                results[i].failure = "Out of memory";
            }
        });
        const Ahead next = ReadAhead(reader);  // the other buffer, while the workers run
        pool.Wait();

        // Which records of the block are stored: up to the room left and the first failure.
        bool stop = false;
        int64_t stored = res.stored;
        take.assign(parts.size(), 0);
        at.assign(parts.size(), 0);
        for (size_t i = 0; i < parts.size() && !stop; ++i) {
            at[i] = stored;
            take[i] = std::min(results[i].records, room - stored);
            stored += take[i];
            if (stored >= room) {
                stop = true;
            } else if (results[i].failed) {
                stop = true;
                res.failed = true;
                res.failure = results[i].failure;
            }
        }
        if (!reserved && stored > res.stored) {
            // Size the text buffers once from the first records, so they need not grow.
            const PartResult& r = results[0];
            for (int j = 0; j < v && r.records > 0; ++j) {
                const double per =
                    static_cast<double>(r.cols[static_cast<size_t>(j)].ends.p[r.records - 1]) /
                    static_cast<double>(r.records);
                out.slot[static_cast<size_t>(j)].ReserveBytes(
                    static_cast<size_t>(per * 1.02 * static_cast<double>(room)) + 4096);
            }
            reserved = true;
        }
        // Each column takes the block's parts in order; the columns fill side by side.
        for (auto& f : appendFailure) f.clear();
        pool.Launch(static_cast<size_t>(v) + 1, [&](size_t j) {
            try {
                for (size_t i = 0; i < parts.size(); ++i) {
                    if (take[i] <= 0) continue;
                    const PartResult& r = results[i];
                    if (j == static_cast<size_t>(v)) {
                        std::copy(r.times.p.get(), r.times.p.get() + take[i],
                                  out.time.data() + at[i]);
                    } else {
                        const PartResult::Col& sl = r.cols[j];
                        out.slot[j].AppendRaw(sl.text.p.get(), sl.ends.p.get(), sl.values.p.get(),
                                              static_cast<size_t>(take[i]));
                    }
                }
            } catch (const std::exception& e) {
                appendFailure[j] = e.what();
            }
        });
        pool.Wait();
        for (const auto& f : appendFailure) {
            if (f.empty()) continue;
            // The block is not stored whole: the count stays at the records before it.
            res.failed = true;
            res.failure = f;
            stop = true;
            stored = res.stored;
        }
        res.stored = stored;
        if (yield) yield();
        if (stop) break;
        if (!next.failure.empty()) {
            res.failed = true;
            res.failure = next.failure;
            break;
        }
        block = next.block;
        have = next.have;
    }
    TrimPartResults();
    return res;
}

}  // namespace tv
