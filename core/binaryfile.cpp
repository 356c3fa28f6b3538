#include "binaryfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "error.h"
#include "numtext.h"

namespace tv {

FileBytes ReadWholeFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(errno == ENOENT ? "File not found" : "Permission denied");
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) Fail("Device I/O error");
    if (S_ISDIR(st.st_mode)) Fail("Path/File access error");
    FileBytes bytes;
    const size_t size = static_cast<size_t>(st.st_size);
    bytes.data_.reset(new char[size > 0 ? size : 1]);
    size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::read(fd, bytes.data_.get() + got, std::min<size_t>(size - got, 1 << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("Device I/O error");
        if (n == 0) break;  // the file shrank meanwhile: take what is there
        got += static_cast<size_t>(n);
    }
    bytes.size_ = got;
    return bytes;
}

DateTime LogBaseTime(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    const QString name = path.mid(cut + 1);
    auto group = [&](int from, int length) {
        return static_cast<int64_t>(std::llround(LeadingNumber(name.mid(from, length))));
    };
    const int64_t year = group(0, 4), month = group(4, 2), day = group(6, 2);
    const int64_t hour = group(8, 2), minute = group(10, 2), second = group(12, 2);
    return MakeDateTime(year, month, day, hour, minute, second);
}

bool InDateRange(DateTime t) {
    static const DateTime lowest = DateSerial(100, 1, 1) * kSecondsPerDay;
    static const DateTime highest = DateSerial(9999, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;
    return t >= lowest && t <= highest;
}

int ChunkCount(int64_t count) {
    // Small files are not worth a thread; large ones get a few chunks per core.
    constexpr int64_t kMinChunk = 32768;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int64_t byRecords = std::max<int64_t>(1, count / kMinChunk);
    return static_cast<int>(std::min<int64_t>(byRecords, cores * 2));
}

int ParallelChunks(int64_t count,
                   const std::function<void(int chunk, int64_t first, int64_t last)>& work) {
    const int chunks = ChunkCount(count);
    auto bounds = [&](int c) { return count * c / chunks; };
    if (chunks == 1) {
        work(0, 0, count);
        return 1;
    }
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::min(chunks, cores);
    std::vector<std::thread> pool;
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (int c = next++; c < chunks; c = next++) {
                try {
                    work(c, bounds(c), bounds(c + 1));
                } catch (...) {
                    std::lock_guard<std::mutex> g(failureLock);
                    if (!failure) failure = std::current_exception();
                }
            }
        });
    }
    for (auto& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
    return chunks;
}

double ReadF64(const char* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(p[i]);
    return std::bit_cast<double>(bits);
}

float PlotFloat(double x) {
    // A double beyond the float range has no float: it plots as infinite.
    if (x > FLT_MAX) return INFINITY;
    if (x < -FLT_MAX) return -INFINITY;
    return static_cast<float>(x);
}

ChunkedTexts::ChunkedTexts(int chunks, int columns)
    : chunks_(chunks),
      columns_(columns),
      blocks_(static_cast<size_t>(chunks) * columns),
      stopAt_(static_cast<size_t>(chunks), -1) {}

void ChunkedTexts::Finish(BinaryLoad& load, const std::vector<TextColumn*>& columns) {
    int lastChunk = chunks_ - 1;
    load.stored = load.count;
    for (int c = 0; c < chunks_; ++c) {
        if (stopAt_[static_cast<size_t>(c)] >= 0) {
            lastChunk = c;
            load.stored = stopAt_[static_cast<size_t>(c)];
            load.error = "Invalid procedure call or argument";  // a record time past the dates
            std::fill(load.Time.data() + load.stored, load.Time.data() + load.count, DateTime{0});
            break;
        }
    }
    std::vector<std::thread> pool;
    std::exception_ptr failure;
    std::mutex failureLock;
    for (int i = 0; i < columns_ && i < static_cast<int>(columns.size()); ++i) {
        if (columns[i] == nullptr) continue;
        pool.emplace_back([&, i, col = columns[i]] {
            try {
                size_t bytes = 0;
                for (int c = 0; c <= lastChunk; ++c) bytes += Block(c, i).buffer.size();
                col->ReserveBytes(bytes);
                for (int c = 0; c <= lastChunk; ++c) {
                    col->AppendBlock(Block(c, i));
                    Block(c, i) = TextBlock();  // free as we go: the texts live in the column
                }
            } catch (...) {
                std::lock_guard<std::mutex> g(failureLock);
                if (!failure) failure = std::current_exception();
            }
        });
    }
    for (auto& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace tv
