#pragma once
// Storage for the big columns. Fresh memory is expensive to touch page by page, so large
// blocks are mapped on their own and asked for huge pages where the system offers them;
// small ones come from the ordinary heap. Elements are left uninitialised until written: a
// column is written once, by its reader.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace tv {

void* BigAllocate(size_t bytes);
void BigFree(void* p, size_t bytes);
// True when a block of this size comes from BigAllocate filled with zeros.
bool BigAllocatesZeroed(size_t bytes);

template <class T>
struct BigAlloc {
    using value_type = T;
    BigAlloc() = default;
    template <class U>
    BigAlloc(const BigAlloc<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(BigAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { BigFree(p, n * sizeof(T)); }
    // resize() without a value writes nothing: the storage is filled later, by its users.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const BigAlloc<U>&) const {
        return true;
    }
};

template <class T>
using BigVector = std::vector<T, BigAlloc<T>>;

}  // namespace tv
