#pragma once
// Date and time texts of the data files, read by hand: "YYYY-MM-DD HH:MM:SS", and the same with
// "/" in the date, "T" before the time, or the seconds or the whole time left out.
#include <cstdint>
#include <string_view>

namespace ostrand {

constexpr int64_t kSecondsPerDay = 86400;

// Seconds since 1970-01-01 00:00:00 of the text; false when it is no valid date and time.
bool ParseDateTime(std::string_view text, int64_t* seconds);

// The day number of a time (days since 1970-01-01), rounding down.
inline int64_t DayOf(int64_t seconds) {
    return seconds >= 0 ? seconds / kSecondsPerDay
                        : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

}  // namespace ostrand
