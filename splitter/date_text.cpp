/*
 * Parses data-file date-times by fixed character positions into seconds since 1970-01-01. It
 * checks field ranges and real month lengths, and takes day numbers from a civil-calendar formula.
 */
#include "date_text.h"

namespace ostrand {

namespace {

// Reads exactly count ASCII digits starting at at; returns false when any is missing or is not a
// digit.
bool Digits(std::string_view text, size_t at, size_t count, int* value) {
    if (at + count > text.size()) return false;
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

bool IsLeap(int year) {
    // For example, 2000 is a leap year and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
    // Counting years from March puts the leap day last. For example, 2000-03-01 gives era 5, yoe 0
    // and doy 0, so 5 * 146097 - 719468 = 11017 days.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

}  // namespace

bool ParseDateTime(std::string_view text, int64_t* seconds) {
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!Digits(text, 0, 4, &year) || !Digits(text, 5, 2, &month) || !Digits(text, 8, 2, &day)) {
        return false;
    }
    // Indexing is in range because the digit checks above proved at least 10 characters. Both date
    // separators must match, so "2024-01/05" fails.
    const char sep = text[4];
    if ((sep != '-' && sep != '/') || text[7] != sep) return false;
    if (text.size() == 10) {
        // A date alone is its midnight.
    } else {
        if (text[10] != ' ' && text[10] != 'T') return false;
        // The || order makes each index valid before it is read: two hour digits prove 13
        // characters, and the size test proves 16.
        if (!Digits(text, 11, 2, &hour) || text.size() < 16 || text[13] != ':' ||
            !Digits(text, 14, 2, &minute)) {
            return false;
        }
        if (text.size() != 16) {
            if (text.size() != 19 || text[16] != ':' || !Digits(text, 17, 2, &second)) return false;
        }
    }
    // For example, "2023-02-29" fails the month-length check and "2024-02-29" passes.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return false;
    }
    *seconds =
        DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace ostrand
