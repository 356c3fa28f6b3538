/*
 * Shared machinery of the binary readers. ByteSource reads either a view in memory or a file
 * through pread into the caller's own scratch buffer, so several threads can read one descriptor
 * without a shared file position. RunColumnJobs and ParallelChunks spread decoding over threads.
 * Each keeps only the first exception thrown on any thread and rethrows it on the caller once
 * every thread has joined. The rest are small helpers: text size estimates, a LOG file's base
 * time, the date range check and little-endian reads.
 */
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
#include <exception>
#include <mutex>
#include <thread>

#include "error.h"
#include "fileaccess.h"
#include "numtext.h"
#include "regularfile.h"
#include "workers.h"

namespace tv {

// Every copy of a ByteSource shares this holder through a shared_ptr, so the descriptor is closed
// once, when the last copy goes; -1 means nothing to close.
struct ByteSource::Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

ByteSource ByteSource::Memory(std::string_view bytes) {
    ByteSource s;
    s.memory_ = bytes;
    s.size_ = bytes.size();
    return s;
}

ByteSource ByteSource::File(const QString& path) {
    ByteSource s;
    s.fd_ = std::make_shared<Fd>();
    int error = 0;
    struct stat st {};
    s.fd_->fd = OpenRegularFile(QFile::encodeName(path).constData(), O_RDONLY, &error, 0, &st);
    if (s.fd_->fd < 0) Fail(OpenFailureText(error));
    s.size_ = static_cast<size_t>(st.st_size);
    return s;
}

std::string_view ByteSource::Read(size_t offset, size_t length, std::vector<char>& scratch) const {
    if (!fd_) {
        if (offset >= memory_.size()) return {};
        return memory_.substr(offset, length);
    }
    if (scratch.size() < length) scratch.resize(length);
    size_t got = 0;
    // pread carries its own offset, so threads sharing the descriptor do not move each other's
    // position; the loop retries on EINTR and goes on after short reads until length bytes or the
    // end of the file.
    while (got < length) {
        const ssize_t n =
            ::pread(fd_->fd, scratch.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("Device I/O error");
        if (n == 0) break;  // the end of the file
        got += static_cast<size_t>(n);
    }
    return std::string_view(scratch.data(), got);
}

// With 8 cores, 3 columns give 3 jobs and 20 columns give 8; 0 columns still give 1, because the
// upper bound is never below 1.
int ColumnJobCount(int columns) {
    const int cores = UsableCores();
    return std::clamp(cores, 1, std::max(1, columns));
}

void RunColumnJobs(BinaryLoad& load, const std::vector<ColumnJob>& jobs,
                   const std::function<QString(int64_t record)>& stopReason) {
    // Each stop starts at count, so a job that reaches the end needs no special case; stored below
    // becomes the smallest stop, the first record any column could not decode.
    std::vector<int64_t> stops(jobs.size(), load.count);
    // Below this many records threads cost more than they save.
    constexpr int64_t kThreaded = 16384;
    if (load.count < kThreaded || jobs.size() < 2) {
        for (size_t i = 0; i < jobs.size(); ++i) stops[i] = jobs[i]();
    } else {
        std::vector<std::thread> pool;
        std::exception_ptr failure;
        std::mutex failureLock;
        for (size_t i = 0; i < jobs.size(); ++i) {
            pool.emplace_back([&, i] {
                try {
                    stops[i] = jobs[i]();
                } catch (...) {
                    std::lock_guard<std::mutex> g(failureLock);
                    if (!failure) failure = std::current_exception();
                }
            });
        }
        for (auto& th : pool) th.join();
        // The rethrow waits for every join, since the threads refer to locals of this frame.
        if (failure) std::rethrow_exception(failure);
    }
    load.stored = load.count;
    // Stops of 1000, 640 and 1000 with count 1000 give stored 640, and stopReason(640) fills the
    // error.
    for (int64_t s : stops) load.stored = std::min(load.stored, s);
    if (load.stored < load.count) load.error = stopReason(load.stored);
}

size_t EstimateTextBytes(int64_t count, const std::function<size_t(int64_t record)>& length) {
    // At most 256 evenly spaced records are sampled: count 1000 reads records 0, 3, 7 and so on
    // (1000 * i / 256); count 0 yields just the 64-byte margin.
    const int64_t samples = std::min<int64_t>(count, 256);
    size_t total = 0;
    for (int64_t i = 0; i < samples; ++i) total += length(count * i / samples);
    const double mean = samples > 0 ? double(total) / double(samples) : 0;
    return static_cast<size_t>(mean * 1.1 * double(count)) + 64;
}

DateTime LogBaseTime(const QString& path) {
    // When neither separator occurs, cut is -1 and the whole path is the name.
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
    const int cores = UsableCores();
    // With kMinChunk 32768, 100000 records give 3 chunks and fewer than 65536 give 1; 10 million
    // records on 8 cores are capped at 16.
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
    const int cores = UsableCores();
    // Threads draw chunk numbers from the atomic counter, so one that finishes early takes the
    // next chunk; a failed chunk does not stop its thread from taking more.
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
    // On a little-endian host the bytes are copied as they stand; otherwise the loop builds the
    // value from byte 7 down to byte 0.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, p, sizeof bits);
    } else {
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(p[i]);
    }
    return std::bit_cast<double>(bits);
}

float PlotFloat(double x) {
    // A double beyond the float range has no float: it plots as infinite.
    if (x > FLT_MAX) return INFINITY;
    if (x < -FLT_MAX) return -INFINITY;
    return static_cast<float>(x);
}

}  // namespace tv
