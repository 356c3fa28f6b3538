// What a fresh process pays to touch memory it has not used before: the floor under a load that
// fills that much. Maps the megabytes given as the columns' storage is mapped, has every page
// filled in on the worker pool as a load does, then has every page written once, as the load
// writes its columns, and prints the wall time of both. On some virtual machines the first
// write to a page costs several microseconds even after the system has filled it in (the
// host maps it only then), so filling in alone would understate the floor.
// Usage: freshmem <MB>
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bigalloc.h"
#include "workers.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

using namespace tv;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: freshmem <MB>\n");
        return 2;
    }
    const size_t mb = std::strtoull(argv[1], nullptr, 10);
    const size_t bytes = mb << 20, piece = size_t{2} << 20, page = 4096;
    const size_t pieces = (bytes + piece - 1) / piece;
    WorkerPool& pool =
        WorkerPool::Get();  // its threads started before the clock, as a viewer's are
    auto t0 = Clock::now();
    char* p = static_cast<char*>(BigAllocate(bytes, false));
    pool.ForAll(pieces, [&](size_t i) {
        const size_t at = i * piece;
        const size_t n = bytes - at < piece ? bytes - at : piece;
        if (madvise(p + at, n, MADV_POPULATE_WRITE) != 0) std::memset(p + at, 0, n);
    });
    auto t1 = Clock::now();
    pool.ForAll(pieces, [&](size_t i) {
        const size_t at = i * piece;
        const size_t end = bytes - at < piece ? bytes : at + piece;
        for (size_t b = at; b < end; b += page) p[b] = 1;
    });
    auto t2 = Clock::now();
    std::printf("fresh_ms=%.1f fill_ms=%.1f first_write_ms=%.1f mb=%zu threads=%d\n", Ms(t0, t2),
                Ms(t0, t1), Ms(t1, t2), mb, pool.Size());
    BigFree(p, bytes);
    return 0;
}
