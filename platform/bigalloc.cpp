#include "bigalloc.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tv {
namespace {
constexpr size_t kBig = size_t{1} << 20;
constexpr size_t kHuge = size_t{2} << 20;
constexpr size_t kPage = 4096;
size_t RoundUp(size_t v, size_t to) {
    return (v + to - 1) / to * to;
}
}  // namespace

void* BigAllocate(size_t bytes) {
#if defined(__linux__)
    if (bytes >= kBig) {
        // Map a little more, keep a huge-page aligned part of exactly the size needed (so the
        // tail does not round up to a whole huge page) and give the rest back.
        const size_t size = RoundUp(bytes, kPage);
        void* raw =
            mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t start = RoundUp(base, kHuge);
        if (start > base) munmap(raw, start - base);
        const uintptr_t end = base + size + kHuge;
        if (end > start + size) munmap(reinterpret_cast<void*>(start + size), end - start - size);
        madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(start);
    }
#endif
    return ::operator new(bytes);
}

void BigFree(void* p, size_t bytes) {
    if (!p) return;
#if defined(__linux__)
    if (bytes >= kBig) {
        munmap(p, RoundUp(bytes, kPage));
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace tv
