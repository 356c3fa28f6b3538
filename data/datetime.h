#pragma once
// Date-times as whole seconds counted from day 0 of the date-time scale (1899-12-30 00:00:00).
// Absolute times and elapsed times (relative axis) share this one scale.
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace tv {

using DateTime = int64_t;

constexpr int64_t kSecondsPerDay = 86400;

// Day number of a calendar date, with roll-over as the date building of the platform does it:
// month 13 is January of the next year, month 0 December of the year before, day 0 the last
// day of the month before, day 32 a day of the next month. Fails outside years 100..9999.
int64_t DateSerial(int64_t year, int64_t month, int64_t day);
DateTime MakeDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                      int64_t second);
// Calendar parts of a date-time.
struct CivilTime {
    int year, month, day, hour, minute, second;
};
CivilTime ToCivil(DateTime t);

QDateTime ToQDateTime(DateTime t);  // local time, no time zone shift
DateTime FromQDateTime(const QDateTime& t);

// The regional "general date": short date and long time; midnight shows the date alone,
// a time on day 0 the time alone.
QString GeneralDateText(DateTime t);
// The regional long time pattern (no time-zone name).
QString LongTimePattern();
// Fixed pattern text, e.g. "yyyy-MM-dd hh:mm:ss" in Qt's pattern letters.
QString FormatDateTime(DateTime t, const QString& qtPattern);
// Elapsed time as hours (any number of them), minutes and seconds: 26:05:00.
QString ElapsedText(DateTime elapsed);

}  // namespace tv
