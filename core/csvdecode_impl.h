#pragma once
// The parts of the CSV decoder that its files share: the ranges a file is read in and their
// memory, the finding of lines and commas, the parse of one range and the run of the ranges
// on the workers. Only the decoder's own files include this.
#include <QFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bigalloc.h"
#include "csvbound.h"
#include "datetime.h"
#include "error.h"
#include "workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv::csvdetail {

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
    explicit RangeFile(const QString& path);
    int64_t Ranges() const { return (size_ + kRangeBytes - 1) / kRangeBytes; }

    // The whole lines that begin in range i: out[begin..begin + size). A last line longer
    // than kLongestLine is left out: no more of it is read than that, and the ranges after it
    // pass over the rest of it, as their lines begin after its end.
    void Lines(int64_t i, Arena& arena, Span<char>& out, size_t& begin, size_t& size);

  private:
    // Reads up to n bytes at offset; fewer only at the end of the file.
    size_t Read(int64_t offset, char* dst, size_t n);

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

inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The trimmed first field and whether it has 19 characters as the code page counts them.
bool IsTimeFieldLength(std::string_view field);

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

// Parses the lines of one range into r, from the start time, with `values` value fields.
// Bytes up to readable may be read, though they lie past the part.
void ParsePart(DateTime start, int values, std::string_view part, const char* readable,
               Arena& arena, PartResult& r);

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

std::unique_ptr<Ring> TakeRing(size_t n);
// keepMemory: the arena's chunks stay for the pass that follows; else they go back to the
// system, so that a load's columns are all the memory it leaves. What one very long line
// made them hold goes back at once in any case.
void GiveBackRing(std::unique_ptr<Ring> r, bool keepMemory);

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

}  // namespace tv::csvdetail
