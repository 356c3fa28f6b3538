// The line grammar of a data file: which lines are records, and the time field of a record.
#include "csvdecode.h"

#include <limits>

#include "codepage.h"
#include "csvdecode_impl.h"
#include "numtext.h"

namespace tv {
namespace csvdetail {
namespace {

// All bytes are ORed together and the high bit of each of the eight lanes is tested, so any byte
// at 0x80 or above marks the text non-ASCII; the tail below eight bytes is ORed one by one.
bool IsAscii(std::string_view s) {
    // Eight bytes at a time: every line's first field comes here, in the count and the parse.
    const char* p = s.data();
    size_t n = s.size();
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        high |= w;
    }
    for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ULL) == 0;
}

}  // namespace

bool IsTimeFieldLength(std::string_view field) {
    // Fields outside kFieldChars to 4 * kFieldChars bytes are rejected without conversion; an
    // ASCII field is decided by its byte length, and any other is converted and its characters
    // counted.
    if (field.size() < static_cast<size_t>(kFieldChars) || field.size() > 4 * kFieldChars)
        return false;
    if (IsAscii(field)) return field.size() == static_cast<size_t>(kFieldChars);
    return FromSystemBytes(field).size() == kFieldChars;
}

}  // namespace csvdetail

using namespace csvdetail;

namespace {

std::string_view FirstField(std::string_view line) {
    const size_t comma = line.find(',');
    return TrimBlanks(comma == std::string_view::npos ? line : line.substr(0, comma));
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

inline bool Digits(const char* p, int n, int& v) {
    v = 0;
    for (int i = 0; i < n; ++i) {
        // Unsigned subtraction wraps characters below '0' to large values, so one comparison
        // rejects every non-digit.
        const unsigned d = static_cast<unsigned char>(p[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + static_cast<int>(d);
    }
    return true;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap rule: 2024 and 2000 have 29 February, 1900 has 28; m must lie in 1..12, which
    // ParseCsvTime checks first.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

}  // namespace

CsvLineKind ClassifyCsvLine(std::string_view line) {
    if (!line.empty() && line[0] == ';') return CsvLineKind::Header;
    if (IsBlank(line)) return CsvLineKind::Blank;
    return IsTimeFieldLength(FirstField(line)) ? CsvLineKind::Record : CsvLineKind::Other;
}

bool ParseCsvTime(std::string_view f, DateTime& t) {
    if (f.size() != static_cast<size_t>(kFieldChars)) return false;
    // In "2024-03-01 12:00:05" the date separators sit at 4 and 7, the space at 10 and the colons
    // at 13 and 16; both date separators must match.
    const char sep = f[4];
    if ((sep != '-' && sep != '/' && sep != '.') || f[7] != sep || f[10] != ' ' || f[13] != ':' ||
        f[16] != ':')
        return false;
    int y, m, d, h, mi, s;
    if (!Digits(&f[0], 4, y) || !Digits(&f[5], 2, m) || !Digits(&f[8], 2, d) ||
        !Digits(&f[11], 2, h) || !Digits(&f[14], 2, mi) || !Digits(&f[17], 2, s))
        return false;
    if (y < 100 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || h > 23 || mi > 59 || s > 59)
        return false;
    t = MakeDateTime(y, m, d, h, mi, s);
    return true;
}

DateTime CsvStartTime(std::string_view firstRecordLine) {
    const QString line = FromSystemBytes(firstRecordLine);
    auto part = [&](int from, int len) { return ToInt32(LeadingNumber(line.mid(from - 1, len))); };
    const int32_t year = part(1, 4), month = part(6, 2), day = part(9, 2);
    const int32_t hour = part(12, 2), minute = part(15, 2), second = part(18, 2);
    // Seconds of the day are summed in 64 bits and added to the day's start unreduced, so 25:00:00
    // lands one hour into the next day.
    const int64_t secs = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    if (secs < std::numeric_limits<int32_t>::min() || secs > std::numeric_limits<int32_t>::max())
        Fail("Overflow");
    return DateSerial(year, month, day) * kSecondsPerDay + secs;
}

}  // namespace tv
