#pragma once
// Arrays with a lower and an upper bound and checked access, as the viewer's shared state
// declares them (most are 1-based). Re-sizing drops the contents.
#include <cstdint>
#include <string>
#include <vector>

#include "error.h"

namespace tv {

template <class T>
class VbArray {
  public:
    VbArray() = default;
    VbArray(int64_t lower, int64_t upper) { Redim(lower, upper); }

    // Re-creates the array with new bounds, every element default. Bounds with upper < lower
    // are refused, like an empty range, before anything changes.
    void Redim(int64_t lower, int64_t upper) {
        if (upper < lower) Fail("Subscript out of range");
        std::vector<Cell> fresh(static_cast<size_t>(upper - lower + 1));
        items_.swap(fresh);
        lower_ = lower;
    }
    void Erase() {
        items_.clear();
        lower_ = 0;
    }

    int64_t LBound() const { return lower_; }
    int64_t UBound() const { return lower_ + static_cast<int64_t>(items_.size()) - 1; }
    int64_t Count() const { return static_cast<int64_t>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    bool InRange(int64_t i) const { return i >= lower_ && i <= UBound(); }

    T& operator()(int64_t i) { return items_[Index(i)].value; }
    const T& operator()(int64_t i) const { return items_[Index(i)].value; }

    // Elements in index order.
    T* begin() { return items_.empty() ? nullptr : &items_.front().value; }
    T* end() { return begin() + items_.size(); }
    const T* begin() const { return items_.empty() ? nullptr : &items_.front().value; }
    const T* end() const { return begin() + items_.size(); }

  private:
    size_t Index(int64_t i) const {
        if (!InRange(i)) Fail("Subscript out of range");
        return static_cast<size_t>(i - lower_);
    }
    // A cell per element keeps bool elements addressable like any other.
    struct Cell {
        T value{};
    };
    std::vector<Cell> items_;
    int64_t lower_ = 0;
};

}  // namespace tv
