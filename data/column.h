#pragma once
// The loaded columns of a window set. Millions of records are ordinary, so a text column keeps
// its texts in one buffer with end offsets, and a number parsed from each text beside it for
// plotting. Storage is shared: a control that shows a column holds the storage it was given,
// and re-sizing a column makes new storage, so a later load never pulls data from under a
// graph or a table that still shows the earlier one.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "bigalloc.h"
#include "datetime.h"
#include "envelope.h"
#include "error.h"

namespace tv {

// The number of a value text for plotting: the number at its start (leading blanks allowed),
// NaN when the text holds no number.
float PlotValueOf(std::string_view text);

// Elements 1..count exist; 1..filled are stored, and an element after them reads as empty.
// The storage of all count elements (and of the texts expected, by a fill) is taken at once,
// when the column is sized or its fill begins, not as it fills.
struct TextStore {
    BigVector<char> buffer;
    BigVector<uint32_t> ends;  // ends[i] = end of element i + 1 in buffer; ends[0] = 0
    BigVector<float> values;   // plotted number of element i + 1, NaN when none
    int64_t filled = 0;        // elements 1..filled have been stored
    int64_t count = 0;
    // {min, max} of the plotted numbers of each run of MinMaxPyramid::kFan elements (the
    // last one cut at filled) for the first runCount runs, when the reader that filled the
    // column summed them up.
    BigVector<MinMax> runs;
    int64_t runCount = 0;
    int64_t Count() const { return count; }
};

// A block of consecutive texts built apart (by one parsing thread), appended whole later.
struct TextBlock {
    std::vector<char> buffer;
    std::vector<uint32_t> ends;  // end of each element within buffer
    std::vector<float> values;
    void Add(std::string_view text) {
        buffer.insert(buffer.end(), text.begin(), text.end());
        ends.push_back(static_cast<uint32_t>(buffer.size()));
        values.push_back(PlotValueOf(text));
    }
    void Add(std::string_view text, float value) {
        buffer.insert(buffer.end(), text.begin(), text.end());
        ends.push_back(static_cast<uint32_t>(buffer.size()));
        values.push_back(value);
    }
    size_t Size() const { return values.size(); }
    void Clear() {
        buffer.clear();
        ends.clear();
        values.clear();
    }
};

class TextColumn {
  public:
    TextColumn() = default;

    // New empty storage of elements 1..n; n < 1 is refused before anything changes.
    void Redim(int64_t n);
    bool Sized() const { return store_ != nullptr; }
    int64_t LBound() const { return 1; }
    int64_t UBound() const { return store_ ? store_->Count() : 0; }
    int64_t Filled() const { return store_ ? store_->filled : 0; }

    // Element i: an element not yet stored is empty. Fails outside 1..UBound.
    std::string_view Text(int64_t i) const;
    float Value(int64_t i) const;

    // Stores the next element (Filled() + 1).
    void Append(std::string_view text);
    void Append(std::string_view text, float value);
    void AppendBlock(const TextBlock& block);
    // Stores n elements after the last one: text k ends at ends[k] in buffer (counted from 0).
    void AppendRaw(const char* buffer, const uint32_t* ends, const float* values, size_t n);
    // Reserves buffer room for the texts to come.
    void ReserveBytes(size_t bytes);

    // The plotted numbers of the stored elements 1..Filled().
    const float* Values() const { return store_ ? store_->values.data() : nullptr; }
    // The run summaries of exactly the first n elements (the finest level of their
    // MinMaxPyramid), or null when they are not at hand.
    const MinMax* Runs(int64_t n) const;
    std::shared_ptr<const TextStore> Store() const { return store_; }

  private:
    friend class TextFill;
    void Check(int64_t i) const;
    std::shared_ptr<TextStore> store_;
};

// Fills the elements after the stored ones from several threads at once: each thread writes
// its run of elements at the places it is given, Commit then marks the runs stored, in
// order, and Finish ends the fill. Element e counts from 0 over the whole column, text from
// the buffer's start. Only Grow moves the storage: no thread may write while it runs.
class TextFill {
  public:
    // Room for the texts up to textBytes; the column must be sized and not yet written.
    TextFill(TextColumn& column, size_t textBytes);
    // Finishes the fill when Finish was not called (a fill left at a failure).
    ~TextFill();
    TextFill(const TextFill&) = delete;
    TextFill& operator=(const TextFill&) = delete;

    size_t TextRoom() const { return s_->buffer.size(); }
    void Grow(size_t textBytes);
    char* Text() { return s_->buffer.data(); }
    uint32_t* Ends() { return s_->ends.data() + 1; }  // Ends()[e]: the end of element e's text
    float* Values() { return s_->values.data(); }
    // Sums up the whole runs that lie within elements [e, e + n), once their values are
    // written; a thread may do so for the elements it wrote.
    void SumRuns(int64_t e, int64_t n);
    // The next n elements are written and become stored.
    void Commit(int64_t n);
    // Ends the fill: what is stored stays, with its run summaries complete; the room beyond
    // it goes. Nothing more may be written or committed.
    void Finish();

  private:
    std::shared_ptr<TextStore> s_;
    std::vector<int64_t> split_;  // runs that two threads' elements share, summed at the end
    bool finished_ = false;
};

// The times of a time column: elements 1..size() exist, 1..filled are stored. A sized column
// counts all as stored (empty until written); a fill counts them as it commits them, and an
// element after them reads as empty without being read, since a worker may be writing it.
struct TimeStore : BigVector<DateTime> {
    int64_t filled = 0;
};

// The time column: whole-second date-times, 1-based, with shared storage as above.
class TimeColumn {
  public:
    void Redim(int64_t n);
    bool Sized() const { return store_ != nullptr; }
    int64_t LBound() const { return 1; }
    int64_t UBound() const { return store_ ? static_cast<int64_t>(store_->size()) : 0; }
    int64_t Filled() const { return store_ ? store_->filled : 0; }
    // Element i; one not stored is 0. Fails outside 1..UBound.
    DateTime operator()(int64_t i) const {
        Check(i);
        return i > store_->filled ? DateTime{0} : (*store_)[static_cast<size_t>(i - 1)];
    }
    void Set(int64_t i, DateTime t) {
        Check(i);
        (*store_)[static_cast<size_t>(i - 1)] = t;
    }
    const DateTime* data() const { return store_ ? store_->data() : nullptr; }
    DateTime* data() { return store_ ? store_->data() : nullptr; }
    std::shared_ptr<const TimeStore> Store() const { return store_; }
    // Counts no element as stored: each reads as empty until a fill commits it. The storage
    // stays as it is; the column must be sized.
    void ClearStored();

  private:
    friend class TimeFill;
    void Check(int64_t i) const {
        if (!store_ || i < 1 || i > static_cast<int64_t>(store_->size()))
            Fail("Subscript out of range");
    }
    std::shared_ptr<TimeStore> store_;
};

// Fills a time column afresh from several threads, as TextFill does the texts: each thread
// writes its run of times in place, and Commit marks the runs stored, in order.
class TimeFill {
  public:
    // Begins the fill: the column must be sized, and counts nothing as stored (ClearStored)
    // until Commit.
    explicit TimeFill(TimeColumn& column);
    DateTime* Times() { return s_->data(); }
    void Commit(int64_t n) { s_->filled += n; }

  private:
    std::shared_ptr<TimeStore> s_;
};

}  // namespace tv
