#pragma once
// Storage for the big columns. Fresh memory is expensive to touch page by page, so large
// blocks are mapped on their own and their pages filled in on every core at once; small
// ones come from the ordinary heap. Elements are left uninitialised until written: a
// column is written once, by its reader.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace tv {

// populate: have the pages filled in on the workers, beginning at once, while the caller goes
// on (freeing the block waits for them, running waiting pool tasks on the calling thread);
// else they come as they are first written.
void* BigAllocate(size_t bytes, bool populate = true);
void BigFree(void* p, size_t bytes);
// True when a block of this size comes from BigAllocate filled with zeros.
bool BigAllocatesZeroed(size_t bytes);

// While one is open on a thread, the pages of the blocks the thread makes are filled in only
// when FillNow is called or the group is closed, all together. Making a block waits for the
// fills in progress (the system maps it only then), so a load makes all its blocks first.
// A group opened inside another one on the same thread leaves the filling to the outer one.
class BigFillGroup {
  public:
    BigFillGroup();
    // Closes the group when Close was not called (a group left at a failure).
    ~BigFillGroup();
    BigFillGroup(const BigFillGroup&) = delete;
    BigFillGroup& operator=(const BigFillGroup&) = delete;
    // The blocks made so far on this thread begin to fill; later ones fill at once.
    static void FillNow();
    // Ends the group: FillNow, for the outer group.
    void Close();

  private:
    bool outer_ = false;
};

template <class T, bool Populate = true>
struct BigAlloc {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = BigAlloc<U, Populate>;
    };
    BigAlloc() = default;
    template <class U>
    BigAlloc(const BigAlloc<U, Populate>&) {}
    T* allocate(size_t n) { return static_cast<T*>(BigAllocate(n * sizeof(T), Populate)); }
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
    bool operator==(const BigAlloc<U, Populate>&) const {
        return true;
    }
};

template <class T>
using BigVector = std::vector<T, BigAlloc<T>>;
// Storage whose pages come as they are first written.
template <class T>
using LazyBigVector = std::vector<T, BigAlloc<T, false>>;

}  // namespace tv
