#include "numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "error.h"

namespace tv {

double LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string num;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) num += text[i++];
    bool digits = false, dot = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            num += c;
        } else if (c == '.' && !dot) {
            dot = true;
            num += c;
        } else {
            break;
        }
        ++i;
    }
    if (!digits) return 0.0;
    // An exponent continues the number only when digits follow it.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
        const size_t start = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') exp += text[j++];
        if (j > start) num += exp;
    }
    return std::strtod(num.c_str(), nullptr);
}

double LeadingNumber(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return LeadingNumber(std::string_view(bytes.constData(), bytes.size()));
}

double RoundHalfEven(double x) {
    return std::nearbyint(x);
}  // default mode rounds to even

int16_t ToInt16(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= -32768.0 && r <= 32767.0)) Fail("Overflow");
    return static_cast<int16_t>(r);
}

int32_t ToInt32(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Fail("Overflow");
    return static_cast<int32_t>(r);
}

namespace {
QString Fixed(double x, int decimals) {
    return QString::number(x, 'f', decimals);
}
}  // namespace

QString FormatNumber(double x, std::string_view pattern) {
    if (pattern == "##0.0") {
        char text[40];
        const int n = HalfAwayText(x, 1, text, sizeof text);
        // A number too long for the buffer keeps its whole text.
        return n > 0 ? QString::fromLatin1(text, n) : Fixed(x, 1);
    }
    if (pattern == "###0.000000") return Fixed(x, 6);
    if (pattern == "00") {
        const double r = std::round(x);
        QString s = QString::number(std::fabs(r), 'f', 0).rightJustified(2, '0');
        return r < 0 ? "-" + s : s;
    }
    if (pattern == "###0.0#") {
        QString s = Fixed(x, 2);
        if (s.endsWith('0')) s.chop(1);
        return s;
    }
    Fail("Invalid format pattern");
}

namespace {

// Values of a few decimals (what controllers record) without the general conversion: when x
// is the double nearest to m / 10^k with |m| < 10^15, its 15-digit text is that decimal; the
// smallest such k has no trailing zeros. 0 when x is not of that kind.
int ShortDecimalText(double x, char* out, int capacity) {
    static constexpr double kPow10[] = {1, 10, 100, 1000, 10000};
    const double ax = std::fabs(x);
    if (!(ax >= 1e-4 && ax < 1e11)) return 0;
    for (int k = 0; k < 5; ++k) {
        const double scaled = x * kPow10[k];
        if (std::fabs(scaled) >= 1e15) return 0;
        // The nearest whole number by the floating-point adder (|scaled| < 2^51), cheaper than
        // a library call; the test below decides, whatever the neighbour taken.
        const double nearest = (scaled + 0x1.8p52) - 0x1.8p52;
        if (nearest / kPow10[k] != x) continue;
        const auto m = static_cast<int64_t>(nearest);
        char digits[24];
        int nd = 0;
        for (uint64_t a = m < 0 ? uint64_t(-m) : uint64_t(m); a != 0 || nd <= k; a /= 10)
            digits[nd++] = static_cast<char>('0' + a % 10);  // least significant first
        const int n = (m < 0) + (nd - k) + (k > 0 ? 1 + k : 0);
        if (n >= capacity) return 0;
        int w = 0;
        if (m < 0) out[w++] = '-';
        for (int i = nd - 1; i >= k; --i) out[w++] = digits[i];
        if (k > 0) {
            out[w++] = '.';
            for (int i = k - 1; i >= 0; --i) out[w++] = digits[i];
        }
        return w;
    }
    return 0;
}

}  // namespace

int ScaledText(uint64_t m, int decimals, bool negative, char* out, int capacity) {
    // Digits from the last one backwards, the point after the decimals; 32-bit steps where the
    // number allows (most do).
    char buffer[32];
    char* p = buffer + sizeof buffer;
    int d = 0;
    auto put = [&](auto w) {
        do {
            *--p = static_cast<char>('0' + w % 10);
            w /= 10;
            if (++d == decimals) *--p = '.';
        } while (w != 0 || d <= decimals);
    };
    if (m <= UINT32_MAX)
        put(static_cast<uint32_t>(m));
    else
        put(m);
    if (negative) *--p = '-';
    const int n = static_cast<int>(buffer + sizeof buffer - p);
    if (n > capacity) return 0;
    std::memcpy(out, p, static_cast<size_t>(n));
    return n;
}

namespace {

// |x| x 10^decimals rounded half away from zero as its 15 significant digits have it.
uint64_t DecimalHalfAway(double ax, int decimals) {
    if (ax == 0) return 0;
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, ax, std::chars_format::scientific, 14);
    char digits[15];
    int nd = 0;
    const char* e = sci;
    for (; e < r.ptr && *e != 'e'; ++e)
        if (*e != '.') digits[nd++] = *e;
    int exp10 = 0;
    std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exp10);
    // How many of the digits stand at or above the last decimal kept.
    const int keep = exp10 + decimals + 1;
    if (keep < 0) return 0;
    uint64_t m = 0;
    for (int i = 0; i < keep; ++i) m = m * 10 + (i < nd ? digits[i] - '0' : 0);
    return m + (keep < nd && digits[keep] >= '5');
}

}  // namespace

int HalfAwayText(double x, int decimals, char* out, int capacity, int64_t* scaled) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (scaled != nullptr) *scaled = -1;
    const double q = std::fabs(x * kPow10[decimals]);
    if (!(q < 1e15)) {
        const auto r = std::to_chars(out, out + capacity, x, std::chars_format::fixed, decimals);
        return r.ec == std::errc() ? static_cast<int>(r.ptr - out) : 0;
    }
    // Away from a tie the product rounds as the decimal value does; near one the decimal
    // digits decide.
    const auto whole = static_cast<uint64_t>(q);
    const double fraction = q - static_cast<double>(whole);
    const uint64_t m = std::fabs(fraction - 0.5) > 1e-9 * (q + 1)
                           ? whole + (fraction > 0.5)
                           : DecimalHalfAway(std::fabs(x), decimals);
    const int n = ScaledText(m, decimals, std::signbit(x), out, capacity);
    if (n > 0 && scaled != nullptr) *scaled = static_cast<int64_t>(m);
    return n;
}

int ValueText15(double x, char* out, int capacity) {
    // std::to_chars, unlike printf, never follows the C locale's decimal separator (a GUI
    // program runs with the user's locale set).
    if (x == 0.0) x = 0.0;  // no "-0"
    const int quick = ShortDecimalText(x, out, capacity);
    if (quick > 0) return quick;
    char sci[40];
    if (!std::isfinite(x)) {
        const auto r = std::to_chars(sci, sci + sizeof sci, x);
        const int n = static_cast<int>(r.ptr - sci);
        if (n >= capacity) return 0;
        std::memcpy(out, sci, n);
        return n;
    }
    // The shortest round-trip digits equal the 15-digit rounding whenever they are at most 15
    // digits long; otherwise round to 15.
    auto r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', r.ptr - sci));
    const auto mantissaLength = e - sci - (x < 0);  // "d" or "d.ddd"
    if (mantissaLength > 16) {                      // more than 15 digits
        r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 14);
        e = static_cast<const char*>(std::memchr(sci, 'e', r.ptr - sci));
    }
    char digits[20];
    int nd = 0;
    for (const char* p = sci + (x < 0); p < e; ++p)
        if (*p != '.') digits[nd++] = *p;
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    int exp10 = 0;
    std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exp10);

    char buf[48];
    int n = 0;
    if (x < 0) buf[n++] = '-';
    if (exp10 >= -5 && exp10 <= 14) {
        if (exp10 < 0) {
            buf[n++] = '0';
            buf[n++] = '.';
            for (int z = 0; z < -exp10 - 1; ++z) buf[n++] = '0';
            for (int i = 0; i < nd; ++i) buf[n++] = digits[i];
        } else {
            for (int i = 0; i <= exp10; ++i) buf[n++] = i < nd ? digits[i] : '0';
            if (nd > exp10 + 1) {
                buf[n++] = '.';
                for (int i = exp10 + 1; i < nd; ++i) buf[n++] = digits[i];
            }
        }
    } else {
        buf[n++] = digits[0];
        if (nd > 1) {
            buf[n++] = '.';
            for (int i = 1; i < nd; ++i) buf[n++] = digits[i];
        }
        buf[n++] = 'e';
        buf[n++] = exp10 < 0 ? '-' : '+';
        const int a = exp10 < 0 ? -exp10 : exp10;
        if (a >= 100) buf[n++] = static_cast<char>('0' + a / 100);
        buf[n++] = static_cast<char>('0' + a / 10 % 10);
        buf[n++] = static_cast<char>('0' + a % 10);
    }
    if (n >= capacity) return 0;
    std::memcpy(out, buf, n);
    return n;
}

QString ValueText15(double x) {
    char buf[64];
    const int n = ValueText15(x, buf, sizeof buf);
    return QString::fromLatin1(buf, n);
}

}  // namespace tv
