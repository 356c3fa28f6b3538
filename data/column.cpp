/*
 * Holds a column's texts in one byte buffer, with ends[0..n] as the offsets between them, a parsed
 * float per text, and min/max summaries over runs of kFan values. Redim makes a fresh shared
 * store, and Append, AppendBlock or AppendRaw then add elements in order up to Count. TextFill
 * instead sizes the whole store at once: writers place elements directly, Commit counts them, and
 * Finish builds the run summaries and trims the storage to what was filled. TimeColumn holds a
 * DateTime per element, zero until written.
 */
#include "column.h"

#include <algorithm>
#include <charconv>

namespace tv {

// Skips blanks, tabs and one '+', which from_chars rejects, then parses the longest numeric
// prefix; " +1.5e2x" gives 150, while text without a number, or one out of float range, gives NaN.
float PlotValueOf(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    float v = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr == first) return std::numeric_limits<float>::quiet_NaN();
    return v;
}

void TextColumn::Redim(int64_t n) {
    if (n < 1) Fail("Subscript out of range");
    auto s = std::make_shared<TextStore>();
    s->count = n;
    // ends needs one more slot than there are elements, because element i spans ends[i-1] to
    // ends[i].
    s->ends.reserve(static_cast<size_t>(n) + 1);
    // A fresh big block is zero already: its first page is not written here, on the way to
    // being filled in.
    if (BigAllocatesZeroed((static_cast<size_t>(n) + 1) * sizeof(uint32_t)))
        s->ends.resize(1);
    else
        s->ends.push_back(0);
    s->values.reserve(static_cast<size_t>(n));
    store_ = std::move(s);
}

void TextColumn::Check(int64_t i) const {
    if (!store_ || i < 1 || i > store_->Count()) Fail("Subscript out of range");
}

std::string_view TextColumn::Text(int64_t i) const {
    Check(i);
    // Elements not yet written read as empty text, since their end offsets do not exist yet.
    if (i > store_->filled) return {};
    const uint32_t b = store_->ends[static_cast<size_t>(i - 1)];
    const uint32_t e = store_->ends[static_cast<size_t>(i)];
    return std::string_view(store_->buffer.data() + b, e - b);
}

float TextColumn::Value(int64_t i) const {
    Check(i);
    if (i > store_->filled) return std::numeric_limits<float>::quiet_NaN();
    return store_->values[static_cast<size_t>(i - 1)];
}

void TextColumn::Append(std::string_view text) {
    Append(text, PlotValueOf(text));
}

void TextColumn::Append(std::string_view text, float value) {
    TextStore& s = *store_;
    if (s.filled >= s.Count()) Fail("Subscript out of range");
    // Offsets are 32-bit, so the buffer is capped at the uint32_t maximum in bytes.
    if (s.buffer.size() + text.size() > std::numeric_limits<uint32_t>::max()) Fail("Out of memory");
    s.buffer.insert(s.buffer.end(), text.begin(), text.end());
    ++s.filled;
    // Appends make the summaries stale, so Runs returns nullptr until a fill's Finish rebuilds
    // them.
    s.runCount = 0;
    s.ends.push_back(static_cast<uint32_t>(s.buffer.size()));
    s.values.push_back(value);
}

void TextColumn::AppendBlock(const TextBlock& block) {
    AppendRaw(block.buffer.data(), block.ends.data(), block.values.data(), block.Size());
}

void TextColumn::AppendRaw(const char* buffer, const uint32_t* blockEnds, const float* values,
                           size_t n) {
    TextStore& s = *store_;
    if (s.filled + static_cast<int64_t>(n) > s.Count()) Fail("Subscript out of range");
    if (n == 0) return;
    // blockEnds are offsets within the block, the last being its byte count; each is shifted by
    // base, so base 100 with ends {3, 7} stores 103 and 107.
    const size_t bytes = blockEnds[n - 1];
    if (s.buffer.size() + bytes > std::numeric_limits<uint32_t>::max()) Fail("Out of memory");
    const uint32_t base = static_cast<uint32_t>(s.buffer.size());
    s.buffer.insert(s.buffer.end(), buffer, buffer + bytes);
    const size_t at = s.ends.size();
    s.ends.resize(at + n);
    uint32_t* ends = s.ends.data() + at;
    for (size_t j = 0; j < n; ++j) ends[j] = base + blockEnds[j];
    s.values.insert(s.values.end(), values, values + n);
    s.filled += static_cast<int64_t>(n);
    s.runCount = 0;
}

void TextColumn::ReserveBytes(size_t bytes) {
    if (store_) store_->buffer.reserve(bytes);
}

const MinMax* TextColumn::Runs(int64_t n) const {
    constexpr int64_t F = MinMaxPyramid::kFan;
    // Summaries are given only for a prefix that is either every filled element or a whole number
    // of runs, and only when ceil(n / kFan) runs have been computed.
    if (!store_ || n < 1 || n > store_->filled || (n != store_->filled && n % F != 0) ||
        (n + F - 1) / F > store_->runCount)
        return nullptr;
    return store_->runs.data();
}

TextFill::TextFill(TextColumn& column, size_t textBytes) : s_(column.store_) {
    // A fill writes a column afresh, from its first element.
    if (!s_ || s_->filled != 0) Fail("Subscript out of range");
    const size_t n = static_cast<size_t>(s_->count);
    // Sized for every element at once, so that writers can fill any index without growing the
    // store.
    s_->ends.resize(n + 1);
    s_->values.resize(n);
    s_->runCount = 0;
    s_->runs.resize((n + MinMaxPyramid::kFan - 1) / MinMaxPyramid::kFan);
    Grow(std::min<size_t>(textBytes, std::numeric_limits<uint32_t>::max()));
}

TextFill::~TextFill() {
    if (!finished_) Finish();
}

void TextFill::Finish() {
    if (finished_) return;
    finished_ = true;
    const size_t filled = static_cast<size_t>(s_->filled);
    constexpr size_t F = MinMaxPyramid::kFan;
    if (!s_->runs.empty()) {
        const float* v = s_->values.data();
        // Of the runs cut by a commit boundary, only complete ones are summed here; the trailing
        // partial run follows.
        for (const int64_t r : split_)
            if (static_cast<size_t>(r) < filled / F)
                s_->runs[static_cast<size_t>(r)] = MinMaxOf(v + r * F, F);
        if (filled % F != 0) s_->runs[filled / F] = MinMaxOf(v + filled / F * F, filled % F);
        s_->runCount = static_cast<int64_t>((filled + F - 1) / F);
    }
    // Needs the writer to have set ends[filled]; the text past it is dropped.
    s_->buffer.resize(s_->ends[filled]);
    s_->ends.resize(filled + 1);
    s_->values.resize(filled);
}

void TextFill::SumRuns(int64_t e, int64_t n) {
    if (s_->runs.empty()) return;
    constexpr int64_t F = MinMaxPyramid::kFan;
    const float* v = s_->values.data();
    // Sums only runs lying wholly inside [e, e+n); with a fan of 8, e = 5 and n = 20 give runs 1
    // and 2, elements 8 to 23.
    for (int64_t r = (e + F - 1) / F; r < (e + n) / F; ++r)
        s_->runs[static_cast<size_t>(r)] = MinMaxOf(v + r * F, F);
}

void TextFill::Commit(int64_t n) {
    if (finished_) Fail("Subscript out of range");
    // A run cut by the start of these elements had its parts written by two threads.
    if (s_->filled % static_cast<int64_t>(MinMaxPyramid::kFan) != 0)
        split_.push_back(s_->filled / static_cast<int64_t>(MinMaxPyramid::kFan));
    s_->filled += n;
}

void TextFill::Grow(size_t textBytes) {
    if (finished_) Fail("Subscript out of range");
    if (textBytes > std::numeric_limits<uint32_t>::max()) Fail("Out of memory");
    // The buffer never shrinks here.
    if (textBytes <= s_->buffer.size()) return;
    // Exactly the size asked for: a plain resize would double the storage.
    s_->buffer.reserve(textBytes);
    s_->buffer.resize(textBytes);
}

void TimeColumn::Redim(int64_t n) {
    if (n < 1) Fail("Subscript out of range");
    auto s = std::make_shared<TimeStore>();
    s->resize(static_cast<size_t>(n));
    // Fresh big blocks are zero already; writing the zeros would touch every page once more.
    if (!BigAllocatesZeroed(static_cast<size_t>(n) * sizeof(DateTime)))
        std::fill(s->begin(), s->end(), DateTime{0});
    // Every element counts as filled, holding zero time, until a TimeFill clears the count.
    s->filled = n;
    store_ = std::move(s);
}

void TimeColumn::ClearStored() {
    if (!store_) Fail("Subscript out of range");
    // Keeps the storage and only resets the count, so a TimeFill writes from the first element
    // again.
    store_->filled = 0;
}

TimeFill::TimeFill(TimeColumn& column) : s_(column.store_) {
    column.ClearStored();
}

}  // namespace tv
