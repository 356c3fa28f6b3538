#pragma once
// Storage for the big columns. Fresh memory is expensive to touch page by page, so large
// blocks are mapped on their own and asked for huge pages where the system offers them;
// small ones come from the ordinary heap.
#include <cstddef>
#include <vector>

namespace tv {

void* BigAllocate(size_t bytes);
void BigFree(void* p, size_t bytes);

template <class T>
struct BigAlloc {
    using value_type = T;
    BigAlloc() = default;
    template <class U>
    BigAlloc(const BigAlloc<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(BigAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { BigFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BigAlloc<U>&) const {
        return true;
    }
};

template <class T>
using BigVector = std::vector<T, BigAlloc<T>>;

}  // namespace tv
