#pragma once
// Number texts: reading the number at the start of a text, and the fixed number formats.
#include <QString>
#include <cstdint>
#include <string_view>

namespace tv {

// The number at the start of the text: leading blanks, an optional sign, digits, at most one
// "." and an exponent are read; reading stops at the first character that cannot continue
// the number. No number gives 0.
double LeadingNumber(std::string_view text);
double LeadingNumber(const QString& text);

// Whole number nearest to x, halves to the even neighbour.
double RoundHalfEven(double x);
// Rounded to a 16-bit or 32-bit integer; a value outside the range fails with "Overflow".
int16_t ToInt16(double x);
int32_t ToInt32(double x);

// Fixed number formats, always with "." as the decimal point:
//   "###0.0#"     one or two decimals      "##0.0"  one decimal
//   "###0.000000" six decimals             "00"     at least two digits
QString FormatNumber(double x, std::string_view pattern);

// The text of m / 10^decimals with "." before the decimals and at least one digit before it,
// "-" in front when negative; 0 when it does not fit into capacity.
int ScaledText(uint64_t m, int decimals, bool negative, char* out, int capacity);
// x with decimals (0..6) decimals, the decimal value of x (its 15 significant digits) rounded
// half away from zero: 0.15 gives 0.2 although the double nearest to it lies below. A negative
// x keeps its "-" when it rounds to zero. *scaled gets |x| x 10^decimals rounded, or -1 when
// x is too large for it. Returns the length written, 0 when it does not fit.
int HalfAwayText(double x, int decimals, char* out, int capacity, int64_t* scaled = nullptr);

// The shortest text of x with up to 15 significant digits, "." as the decimal point and no
// trailing zeros (as binary log values are shown).
QString ValueText15(double x);
// The same into a char buffer (no allocation); returns the length written.
int ValueText15(double x, char* out, int capacity);

}  // namespace tv
