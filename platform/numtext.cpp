#include "numtext.h"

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
    if (pattern == "##0.0") return Fixed(x, 1);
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

int ValueText15(double x, char* out, int capacity) {
    if (x == 0.0) x = 0.0;  // no "-0"
    int n = std::snprintf(out, capacity, "%.15g", x);
    if (n <= 0 || n >= capacity) return 0;
    // %g may choose an exponent for very large or small values; keep it as a plain number
    // where that stays short, as the value texts are read back by "the number at the start".
    if (std::memchr(out, 'e', n) != nullptr) {
        const double ax = std::fabs(x);
        if (ax >= 1e-5 && ax < 1e15) {
            n = std::snprintf(out, capacity, "%.15f", x);
            if (n <= 0 || n >= capacity) return 0;
            while (n > 0 && out[n - 1] == '0') --n;
            if (n > 0 && out[n - 1] == '.') --n;
        }
    }
    return n;
}

QString ValueText15(double x) {
    char buf[64];
    const int n = ValueText15(x, buf, sizeof buf);
    return QString::fromLatin1(buf, n);
}

}  // namespace tv
