/*
 * Converts between calendar dates and the whole-second date-time scale, and formats such times
 * with the system locale. DateSerial and MakeDateTime build a day count from 1970-01-01 and shift
 * it by kDay0FromEpoch onto day 0; ToCivil reverses this with floored division, so times before
 * day 0 still get a time of day in 0..86399 seconds. The Qt conversions and the date formatters
 * build on these two.
 */
#include "datetime.h"

#include <QLocale>
#include <QRegularExpression>

#include "error.h"

namespace tv {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March here, so January and February belong to the year before and the
    // leap day falls at the end of the counted year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kDay0FromEpoch = -25569;  // 1899-12-30 counted from 1970-01-01

// Rounds toward minus infinity: FloorDiv(-1, 12) is -1, where -1 / 12 gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int64_t DateSerial(int64_t year, int64_t month, int64_t day) {
    // Months roll over into years first, then the day counts from the first of that month.
    int64_t m0 = month - 1;
    // Example: month 0 gives m0 = -1, so the year drops by one and m0 becomes 11, December.
    year += FloorDiv(m0, 12);
    m0 -= FloorDiv(m0, 12) * 12;
    if (year < 100 || year > 9999) Fail("Invalid procedure call or argument");
    const int64_t first = DaysFromCivil(year, m0 + 1, 1);
    // Counting the day from the first of the month makes day 0 the last day of the month before;
    // subtracting -25569 moves the count to day 0, so 1899-12-30 gives 0.
    const int64_t days = first + day - 1 - kDay0FromEpoch;
    // The result itself must stay in the representable range of years 100..9999.
    if (days < -657434 || days > 2958465) Fail("Invalid procedure call or argument");
    return days;
}

DateTime MakeDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                      int64_t second) {
    // Hours, minutes and seconds are only added, so hour 25 lands at 01:00 of the next day.
    return DateSerial(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

CivilTime ToCivil(DateTime t) {
    CivilTime c{};
    // For t = -1, days is -1 and secs is 86399: 23:59:59 on 1899-12-29.
    const int64_t days = FloorDiv(t, kSecondsPerDay);
    int64_t secs = t - days * kSecondsPerDay;
    CivilFromDays(days + kDay0FromEpoch, c.year, c.month, c.day);
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    return c;
}

QDateTime ToQDateTime(DateTime t) {
    const CivilTime c = ToCivil(t);
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
}

DateTime FromQDateTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime tm = t.time();
    return MakeDateTime(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
}

QString LongTimePattern() {
    // The long time format without the time-zone name, which these times do not carry.
    static const QString pattern = [] {
        QString f = QLocale::system().timeFormat(QLocale::LongFormat);
        f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        return f.trimmed();
    }();
    return pattern;
}

QString GeneralDateText(DateTime t) {
    const QLocale loc = QLocale::system();
    const QDateTime q = ToQDateTime(t);
    const int64_t day = FloorDiv(t, kSecondsPerDay);
    const int64_t secs = t - day * kSecondsPerDay;
    // Checked before secs, so midnight of day 0 shows as the time 00:00:00, not as a date.
    if (day == 0) return loc.toString(q.time(), LongTimePattern());
    if (secs == 0) return loc.toString(q.date(), QLocale::ShortFormat);
    return loc.toString(q.date(), QLocale::ShortFormat) + " " +
           loc.toString(q.time(), LongTimePattern());
}

QString FormatDateTime(DateTime t, const QString& qtPattern) {
    return ToQDateTime(t).toString(qtPattern);
}

QString ElapsedText(DateTime elapsed) {
    // The sign goes in front of the hours: -90 gives "-00:01:30".
    const bool negative = elapsed < 0;
    const int64_t a = negative ? -elapsed : elapsed;
    return QString("%1%2:%3:%4")
        .arg(negative ? "-" : "")
        .arg(a / 3600, 2, 10, QChar('0'))
        .arg(a / 60 % 60, 2, 10, QChar('0'))
        .arg(a % 60, 2, 10, QChar('0'));
}

}  // namespace tv
