#include "bigalloc.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "workers.h"

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace tv {
namespace {
constexpr size_t kBig = size_t{1} << 20;
constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kPage = 4096;
size_t RoundUp(size_t v, size_t to) {
    return (v + to - 1) / to * to;
}
#if defined(__linux__)
// Fills in the pages at once (Linux 5.14 on; before it they come on first touch), each piece
// by one thread: threads that met on one huge page would each clear it.
void Populate(void* p, size_t size) {
    constexpr size_t kPiece = size_t{8} << 20;
    if (size < 2 * kPiece) {
        madvise(p, size, MADV_POPULATE_WRITE);
        return;
    }
    const size_t pieces = (size + kPiece - 1) / kPiece;
    WorkerPool::Get().ForAll(pieces, [&](size_t i) {
        char* at = static_cast<char*>(p) + i * kPiece;
        madvise(at, std::min(kPiece, size - i * kPiece), MADV_POPULATE_WRITE);
    });
}
#endif
}  // namespace

bool BigAllocatesZeroed(size_t bytes) {
#if defined(__linux__)
    return bytes >= kBig;
#else
    (void)bytes;
    return false;
#endif
}

void* BigAllocate(size_t bytes, bool populate) {
#if defined(__linux__)
    if (bytes >= kBig) {
        // Huge pages, huge-page aligned: on virtual machines every small page costs a trap
        // when first touched, which for big columns outweighs the parse itself. A tail of
        // half a huge page or more is rounded up to a whole one; a shorter tail stays on
        // small pages, so that little memory is given for nothing.
        const size_t tail = bytes % kHuge;
        const size_t size = tail >= kHuge / 2 ? RoundUp(bytes, kHuge) : RoundUp(bytes, kPage);
        void* raw =
            mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t start = RoundUp(base, kHuge);
        if (start > base) munmap(raw, start - base);
        const uintptr_t end = base + size + kHuge;
        if (end > start + size) munmap(reinterpret_cast<void*>(start + size), end - start - size);
        void* p = reinterpret_cast<void*>(start);
        madvise(p, size, MADV_HUGEPAGE);
        if (populate) Populate(p, size);
        return p;
    }
#endif
    return ::operator new(bytes);
}

void BigFree(void* p, size_t bytes) {
    if (!p) return;
#if defined(__linux__)
    if (bytes >= kBig) {
        const size_t tail = bytes % kHuge;
        munmap(p, tail >= kHuge / 2 ? RoundUp(bytes, kHuge) : RoundUp(bytes, kPage));
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace tv
