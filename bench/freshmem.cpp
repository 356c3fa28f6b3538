// What a fresh process pays to touch memory it has not used before: the floor under a load that
// fills that much. Maps the megabytes given as the columns' storage is mapped and has every page
// filled in on the worker pool, as a load does, and prints the wall time.
// Usage: freshmem <MB> [--small]   (--small: ordinary 4 KiB pages instead of huge pages)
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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: freshmem <MB> [--small]\n");
        return 2;
    }
    const size_t mb = std::strtoull(argv[1], nullptr, 10);
    const bool small = argc > 2 && std::strcmp(argv[2], "--small") == 0;
    const size_t bytes = mb << 20, piece = size_t{2} << 20;
    WorkerPool& pool =
        WorkerPool::Get();  // its threads started before the clock, as a viewer's are
    auto t0 = Clock::now();
    char* p;
    if (small) {
        p = static_cast<char*>(
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (p == MAP_FAILED) return 1;
        madvise(p, bytes, MADV_NOHUGEPAGE);
    } else {
        p = static_cast<char*>(BigAllocate(bytes, false));
    }
    pool.ForAll((bytes + piece - 1) / piece, [&](size_t i) {
        const size_t at = i * piece;
        const size_t n = bytes - at < piece ? bytes - at : piece;
        if (madvise(p + at, n, MADV_POPULATE_WRITE) != 0) std::memset(p + at, 0, n);
    });
    auto t1 = Clock::now();
    std::printf("fresh_ms=%.1f mb=%zu threads=%d pages=%s\n",
                std::chrono::duration<double, std::milli>(t1 - t0).count(), mb, pool.Size(),
                small ? "small" : "huge");
    return 0;
}
