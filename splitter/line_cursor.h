#pragma once
// Reading the input line by line in large blocks, for each layout of code units. A line ends
// with LF; a CR before it belongs to the line end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "csvbound.h"
#include "file_io.h"
#include "split_error.h"
#include "text_form.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrand {

struct ByteUnits {
    static constexpr size_t kSize = 1;
    static uint32_t At(const char* p) { return static_cast<unsigned char>(*p); }
    static const char* FindLf(const char* p, const char* e) {
        const void* q = std::memchr(p, '\n', static_cast<size_t>(e - p));
        return q ? static_cast<const char*>(q) : e;
    }
};

template <size_t Width, bool Little>
struct WideUnits {
    static constexpr size_t kSize = Width;
    static uint32_t At(const char* p) {
        uint32_t v = 0;
        for (size_t k = 0; k < Width; ++k) {
            const uint32_t b = static_cast<unsigned char>(p[Little ? Width - 1 - k : k]);
            v = v << 8 | b;
        }
        return v;
    }
    static const char* FindLf(const char* p, const char* e) {
        for (; e - p >= static_cast<ptrdiff_t>(Width); p += Width) {
            if (At(p) == '\n') return p;
        }
        return e;
    }
};

// Calls f with the unit layout of the encoding as a type.
template <class F>
decltype(auto) WithUnits(UnitForm form, F&& f) {
    switch (form) {
        case UnitForm::Utf16LE:
            return f(WideUnits<2, true>{});
        case UnitForm::Utf16BE:
            return f(WideUnits<2, false>{});
        case UnitForm::Utf32LE:
            return f(WideUnits<4, true>{});
        case UnitForm::Utf32BE:
            return f(WideUnits<4, false>{});
        case UnitForm::Byte:
            break;
    }
    return f(ByteUnits{});
}

struct Line {
    const char* begin;
    const char* content_end;  // before the line end
    const char* end;          // after the line end
    bool crlf;                // ends with CR LF, as the pieces want it
};

template <class U>
bool IsBlank(const Line& line) {
    for (const char* p = line.begin; p < line.content_end; p += U::kSize) {
        const uint32_t c = U::At(p);
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

template <class U>
bool StartsWithSemicolon(const Line& line) {
    return line.content_end - line.begin >= static_cast<ptrdiff_t>(U::kSize) &&
           U::At(line.begin) == ';';
}

// Where the LF bytes stand among the 64 bytes at p, as bits (the lowest bit for p[0]).
inline uint64_t LfBits(const char* p) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        bits |= static_cast<uint64_t>(
                    static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf))))
                << (16 * k);
    }
    return bits;
#else
    uint64_t bits = 0;
    for (int k = 0; k < 64; ++k) bits |= static_cast<uint64_t>(p[k] == '\n') << k;
    return bits;
#endif
}

// Lines starting at a given offset, which must be the start of a line. The block in hand always
// ends at a line end, or at the stop offset.
template <class U>
class LineCursor {
  public:
    // The viewer's bound: a longer line, its LF included, is no data line.
    static constexpr size_t kLongestLine = tv::kLongestCsvLine;

    LineCursor(const InputFile& input, uint64_t start, uint64_t stop, size_t block_bytes)
        : input_(input), next_read_(start), stop_(stop), base_(start) {
        Allocate(std::max<size_t>(block_bytes, 64));
        cursor_ = held_end_ = buffer_.get();
    }

    // Reads on to the next block of whole lines; false when the stop offset is reached.
    bool Fill() {
        const size_t carry = static_cast<size_t>(held_end_ - cursor_) + tail_;
        base_ += static_cast<uint64_t>(cursor_ - buffer_.get());
        std::memmove(buffer_.get(), cursor_, carry);
        size_t have = carry;
        tail_ = 0;
        for (;;) {
            const uint64_t left = stop_ - next_read_;
            if (left > 0 && have == size_) Grow(have);
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, size_ - have));
            const size_t got = want ? input_.ReadAt(next_read_, buffer_.get() + have, want) : 0;
            if (got < want) {
                Fail("the input file changed while it was split: '" + input_.path() + "'");
            }
            next_read_ += got;
            have += got;
            const char* begin = buffer_.get();
            cursor_ = buffer_.get();
            if (next_read_ == stop_) {
                // The last block: whatever is left, a last line without a line end included.
                held_end_ = begin + have;
                StartBits();
                return have > 0;
            }
            const char* last = LastLf(begin, begin + have);
            if (last) {
                held_end_ = last + U::kSize;
                tail_ = have - static_cast<size_t>(held_end_ - begin);
                StartBits();
                return true;
            }
        }
    }

    const char* begin() const { return buffer_.get(); }
    const char* end() const { return held_end_; }
    uint64_t OffsetOf(const char* p) const {
        return base_ + static_cast<uint64_t>(p - buffer_.get());
    }

    // The next line of the block in hand; false when the block is used up.
    bool Next(Line* line) {
        if (cursor_ >= held_end_) return false;
        const char* lf = FindLf();
        line->begin = cursor_;
        if (lf == held_end_) {
            // The last line of the file, without LF; a CR alone still ends it.
            line->end = held_end_;
            line->content_end = held_end_;
            if (held_end_ - cursor_ >= static_cast<ptrdiff_t>(U::kSize) &&
                (held_end_ - cursor_) % U::kSize == 0 && U::At(held_end_ - U::kSize) == '\r') {
                line->content_end = held_end_ - U::kSize;
            }
            line->crlf = false;
        } else {
            line->end = lf + U::kSize;
            line->crlf =
                lf - cursor_ >= static_cast<ptrdiff_t>(U::kSize) && U::At(lf - U::kSize) == '\r';
            line->content_end = line->crlf ? lf - U::kSize : lf;
        }
        cursor_ = line->end;
        return true;
    }

  private:
    // Room past the data for reading whole 64-byte windows.
    static constexpr size_t kSlack = 64;

    void Allocate(size_t size) {
        size_ = size;
        buffer_.reset(new char[size + kSlack]);
        std::memset(buffer_.get() + size, 0, kSlack);
    }

    // Bytes are searched 64 at a time, keeping the LF positions of the window in hand.
    void StartBits() {
        if constexpr (U::kSize == 1) {
            window_ = buffer_.get();
            bits_ = WindowBits();
        }
    }

    uint64_t WindowBits() const {
        uint64_t bits = LfBits(window_);
        const ptrdiff_t inside = held_end_ - window_;
        if (inside < 64) bits &= (uint64_t{1} << inside) - 1;
        return bits;
    }

    const char* FindLf() {
        if constexpr (U::kSize == 1) {
            while (bits_ == 0) {
                window_ += 64;
                if (window_ >= held_end_) return held_end_;
                bits_ = WindowBits();
            }
            const char* lf = window_ + __builtin_ctzll(bits_);
            bits_ &= bits_ - 1;
            return lf;
        } else {
            return U::FindLf(cursor_, held_end_);
        }
    }

    const char* LastLf(const char* begin, const char* end) const {
        if constexpr (U::kSize == 1) {
            const void* q = memrchr(begin, '\n', static_cast<size_t>(end - begin));
            return static_cast<const char*>(q);
        } else {
            const size_t whole = static_cast<size_t>(end - begin) / U::kSize * U::kSize;
            for (const char* p = begin + whole; p > begin;) {
                p -= U::kSize;
                if (U::At(p) == '\n') return p;
            }
            return nullptr;
        }
    }

    void Grow(size_t have) {
        if (size_ >= kLongestLine) {
            Fail("a line of more than 16 MiB: this is not a CSV data file");
        }
        std::unique_ptr<char[]> old = std::move(buffer_);
        // Never past the bound, so that it holds whatever the block size.
        Allocate(std::min(size_ * 2, kLongestLine));
        std::memcpy(buffer_.get(), old.get(), have);
    }

    const InputFile& input_;
    uint64_t next_read_;
    uint64_t stop_;
    std::unique_ptr<char[]> buffer_;
    size_t size_ = 0;
    uint64_t base_;  // file offset of buffer_[0]
    const char* cursor_ = nullptr;
    const char* held_end_ = nullptr;
    size_t tail_ = 0;  // bytes after held_end_ already read: the start of a line
    const char* window_ = nullptr;
    uint64_t bits_ = 0;
};

}  // namespace ostrand
