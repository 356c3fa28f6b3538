#include "csvdecode.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "codepage.h"
#include "error.h"
#include "numtext.h"

namespace tv {
namespace {

constexpr size_t kBlockBytes = size_t{16} << 20;
constexpr int kFieldChars = 19;

int Workers() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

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
        std::vector<char>& out = buf_[turn_];
        const std::vector<char>& in = buf_[1 - turn_];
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
    std::vector<char> buf_[2];
    int turn_ = 0;
    size_t restAt_ = 0, restLen_ = 0;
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

// Runs fn(i, part) for every part on its own thread; Join waits for all.
class PartRunner {
  public:
    ~PartRunner() { Join(); }
    template <class Fn>
    void Launch(const std::vector<std::string_view>& parts, Fn fn) {
        for (size_t i = 1; i < parts.size(); ++i) threads_.emplace_back(fn, i, parts[i]);
        if (!parts.empty()) first_ = std::thread(fn, 0, parts[0]);
    }
    void Join() {
        if (first_.joinable()) first_.join();
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

  private:
    std::thread first_;
    std::vector<std::thread> threads_;
};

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

// ---- the parse of one part -----------------------------------------------------------------

struct PartResult {
    int64_t records = 0;
    std::vector<DateTime> times;
    std::array<TextBlock, 9> blocks;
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
        const size_t guess = part.size() / 64 + 16;
        r.times.reserve(guess);
        for (int j = 0; j < values; ++j) {
            r.blocks[static_cast<size_t>(j)].ends.reserve(guess);
            r.blocks[static_cast<size_t>(j)].values.reserve(guess);
            r.blocks[static_cast<size_t>(j)].buffer.reserve(part.size() /
                                                            static_cast<size_t>(values + 1));
        }
        ForEachLine(part.data(), part.data() + part.size(), [&](std::string_view line) {
            if (line.empty() || line[0] == ';') return true;
            const size_t comma = line.find(',');
            const std::string_view field =
                TrimBlanks(comma == std::string_view::npos ? line : line.substr(0, comma));
            if (!IsTimeFieldLength(field)) return true;
            DateTime t;
            if (!Time(field, t)) return Stop(r, "Type mismatch");
            const int64_t n = t - start;
            if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
                return Stop(r, "Overflow");
            // All value fields must be there before anything of the record is stored.
            std::string_view vals[9];
            size_t at = comma;
            for (int j = 0; j < values; ++j) {
                if (at == std::string_view::npos) return Stop(r, "Subscript out of range");
                const size_t next = line.find(',', at + 1);
                vals[j] =
                    line.substr(at + 1, next == std::string_view::npos ? std::string_view::npos
                                                                       : next - at - 1);
                at = next;
            }
            r.times.push_back(t);
            for (int j = 0; j < values; ++j) r.blocks[static_cast<size_t>(j)].Add(vals[j]);
            ++r.records;
            return true;
        });
    }
    static bool Stop(PartResult& r, const char* why) {
        r.failed = true;
        r.failure = why;
        return false;
    }
};

void KeepFirst(TextBlock& b, size_t n) {
    if (n >= b.Size()) return;
    b.buffer.resize(n == 0 ? 0 : b.ends[n - 1]);
    b.ends.resize(n);
    b.values.resize(n);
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

CsvCount CountCsvFile(const QString& path) {
    BlockReader reader(path);
    CsvCount count;
    const int workers = Workers();
    std::string_view block;
    while (reader.Next(block)) {
        const std::vector<std::string_view> parts = SplitBlock(block, workers);
        std::vector<int64_t> n(parts.size(), 0);
        std::vector<std::string_view> first(parts.size());
        {
            PartRunner run;
            run.Launch(parts, [&](size_t i, std::string_view part) {
                int64_t c = 0;
                ForEachLine(part.data(), part.data() + part.size(), [&](std::string_view line) {
                    if (line.empty() || line[0] == ';') return true;
                    if (!IsTimeFieldLength(FirstField(line))) return true;
                    if (c++ == 0) first[i] = line;
                    return true;
                });
                n[i] = c;
            });
        }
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

CsvParse ParseCsvFile(const QString& path, DateTime start, int64_t maxRecords, int valueCount,
                      CsvParseOut& out, const std::function<void()>& yield) {
    BlockReader reader(path);
    CsvParse res;
    const int v = std::clamp(valueCount, 0, 9);
    int64_t room = std::min(maxRecords, out.time.UBound());
    for (int j = 0; j < v; ++j) room = std::min(room, out.slot[static_cast<size_t>(j)].UBound());
    if (v == 0 || room <= 0) return res;
    const int workers = Workers();
    bool reserved = false;

    std::vector<PartResult> current;
    PartRunner running;
    auto launch = [&](std::string_view block) {
        const std::vector<std::string_view> parts = SplitBlock(block, workers);
        current.assign(parts.size(), PartResult{});
        running.Launch(parts, [&current, start, v](size_t i, std::string_view part) {
            try {
                PartParser p{start, v};
                p.Run(part, current[i]);
            } catch (const std::exception&) {
                // Records before the failing one stay; this part ends the parse.
                current[i].failed = true;
                current[i].failure = "Out of memory";
            }
        });
    };
    // Stores the parts of one block in order; false when the parse ends here.
    auto store = [&](std::vector<PartResult>& parts) {
        for (PartResult& r : parts) {
            const int64_t take = std::min(r.records, room - res.stored);
            if (!reserved && take > 0) {
                // Size the text buffers once from the first records, so they need not grow.
                for (int j = 0; j < v; ++j) {
                    const double per =
                        static_cast<double>(r.blocks[static_cast<size_t>(j)].buffer.size()) /
                        r.records;
                    out.slot[static_cast<size_t>(j)].ReserveBytes(
                        static_cast<size_t>(per * 1.02 * static_cast<double>(room)) + 4096);
                }
                reserved = true;
            }
            std::copy(r.times.begin(), r.times.begin() + take, out.time.data() + res.stored);
            for (int j = 0; j < v; ++j) {
                TextBlock& b = r.blocks[static_cast<size_t>(j)];
                KeepFirst(b, static_cast<size_t>(take));
                out.slot[static_cast<size_t>(j)].AppendBlock(b);
                TextBlock().buffer.swap(b.buffer);  // give the memory back at once
            }
            res.stored += take;
            if (res.stored >= room) return false;
            if (r.failed) {
                res.failed = true;
                res.failure = r.failure;
                return false;
            }
        }
        return true;
    };

    std::string_view block;
    bool have = false;
    try {
        have = reader.Next(block);
    } catch (const RuntimeError& e) {
        res.failed = true;
        res.failure = e.Description();
        return res;
    }
    if (!have) return res;
    launch(block);
    for (;;) {
        std::string_view next;
        bool haveNext = false;
        std::string readFailure;
        try {
            haveNext = reader.Next(next);  // the other buffer, while the workers parse
        } catch (const RuntimeError& e) {
            readFailure = e.Description();
        }
        running.Join();
        std::vector<PartResult> done;
        done.swap(current);
        if (haveNext) launch(next);
        bool goOn = false;
        try {
            goOn = store(done);
        } catch (const std::exception& e) {
            res.failed = true;
            res.failure = e.what();
        }
        done.clear();
        if (yield) yield();
        if (!goOn) break;
        if (!readFailure.empty()) {
            res.failed = true;
            res.failure = readFailure;
            break;
        }
        if (!haveNext) break;
    }
    running.Join();
    return res;
}

}  // namespace tv
