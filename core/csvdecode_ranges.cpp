// Reading a file in ranges, and the places and memory the passes run the ranges in.
#include <cerrno>

#include "csvdecode_impl.h"
#include "fileaccess.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace tv::csvdetail {
namespace {

std::mutex spareLock;
std::unique_ptr<Ring> spareRing;

}  // namespace

RangeFile::RangeFile(const QString& path) : file_(path) {
    OpenForReading(file_, QIODevice::Unbuffered);
    size_ = file_.size();
}

void RangeFile::Lines(int64_t i, Arena& arena, Span<char>& out, size_t& begin, size_t& size) {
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
    const size_t last = nl ? static_cast<size_t>(static_cast<const char*>(nl) - buf) + 1 : begin;
    // Room for the longest line at once, taken only when the line outgrows the buffer:
    // its pages come as it is read, and it never moves again.
    const size_t most = last + kLongestLine + 1;
    while (buf[have - 1] != '\n' && from + static_cast<int64_t>(have) < size_ &&
           have - last <= kLongestLine) {
        // Read in steps of at most a few pages past the line's end, growing with the
        // line.
        const size_t more =
            std::min({std::max<size_t>(have - last, kLineEndBytes), size_t{1} << 20, most - have});
        if (have + more > out.cap) buf = out.Need(arena, most, have);
        const size_t got = Read(from + static_cast<int64_t>(have), buf + have, more);
        if (got == 0) break;
        const void* end = std::memchr(buf + have, '\n', got);
        have += end ? static_cast<size_t>(static_cast<const char*>(end) - (buf + have)) + 1 : got;
    }
    size = (have - last > kLongestLine ? last : have) - begin;
}

inline size_t RangeFile::Read(int64_t offset, char* dst, size_t n) {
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

void GiveBackRing(std::unique_ptr<Ring> r, bool keepMemory) {
    r->arena.FreeLong();
    if (!keepMemory || r->arena.Bytes() > (size_t{64} << 20)) r->arena.FreeChunks();
    std::lock_guard<std::mutex> lock(spareLock);
    spareRing = std::move(r);
}

}  // namespace tv::csvdetail
