#pragma once
// The time of a data row: its first field, blanks and one pair of quotes around it removed.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "date_text.h"
#include "line_cursor.h"

namespace ostrand {

// Reads the time of a row; on failure, shown gets the field as it can be shown (ASCII, with "?"
// for anything else).
template <class U>
bool RowTime(const Line& line, int64_t* seconds, std::string* shown) {
    constexpr size_t kLongest = 40;
    char field[kLongest + 1];
    size_t n = 0;
    bool ascii = true;
    const char* p = line.begin;
    const char* e = line.content_end;
    auto at = [](const char* q) { return U::At(q); };
    while (p < e && (at(p) == ' ' || at(p) == '\t')) p += U::kSize;
    const bool quoted = p < e && at(p) == '"';
    if (quoted) p += U::kSize;
    for (; p < e; p += U::kSize) {
        const uint32_t c = at(p);
        if (quoted ? c == '"' : c == ',') break;
        if (n == kLongest) {
            ascii = false;
            break;
        }
        if (c < 0x20 || c > 0x7E) ascii = false;
        field[n++] = c < 0x20 || c > 0x7E ? '?' : static_cast<char>(c);
    }
    while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\t')) --n;
    const std::string_view text(field, n);
    if (ascii && ParseDateTime(text, seconds)) return true;
    if (shown) *shown = std::string(text) + (n == kLongest ? "..." : "");
    return false;
}

// Row times read in file order. Rows of one day follow each other, so a row in the usual form
// whose date is the previous row's needs only its time of day read.
template <class U>
class RowTimes {
  public:
    bool Time(const Line& line, int64_t* seconds) { return RowTime<U>(line, seconds, nullptr); }
};

template <>
class RowTimes<ByteUnits> {
  public:
    bool Time(const Line& line, int64_t* seconds) {
        const char* p = line.begin;
        const ptrdiff_t n = line.content_end - p;
        if (has_date_ && n >= 19 && (n == 19 || p[19] == ',') && std::memcmp(p, date_, 10) == 0) {
            const auto digit = [p](int k) { return static_cast<unsigned>(p[k] - '0'); };
            const unsigned h1 = digit(11), h2 = digit(12), m1 = digit(14), m2 = digit(15),
                           s1 = digit(17), s2 = digit(18);
            if ((p[10] == ' ' || p[10] == 'T') && p[13] == ':' && p[16] == ':' && h1 < 10 &&
                h2 < 10 && m1 < 10 && m2 < 10 && s1 < 10 && s2 < 10) {
                const unsigned hour = h1 * 10 + h2, minute = m1 * 10 + m2, second = s1 * 10 + s2;
                if (hour < 24 && minute < 60 && second < 60) {
                    *seconds = midnight_ + hour * 3600 + minute * 60 + second;
                    return true;
                }
            }
        }
        if (!RowTime<ByteUnits>(line, seconds, nullptr)) return false;
        // Remember the date when the row starts with it as the usual form has it.
        int64_t midnight;
        has_date_ = n >= 10 && ParseDateTime(std::string_view(p, 10), &midnight);
        if (has_date_) {
            std::memcpy(date_, p, 10);
            midnight_ = midnight;
        }
        return true;
    }

  private:
    bool has_date_ = false;
    char date_[10] = {};
    int64_t midnight_ = 0;
};

}  // namespace ostrand
