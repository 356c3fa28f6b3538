/*
 * Formats a time in seconds with a pattern of date and time letters. Tokenize splits the pattern
 * into runs of one letter and runs of literal text; PatternTimeText turns each letter run into a
 * field of the civil time, or, when any hour run has three or more letters, into elapsed hours,
 * minutes and seconds. An "m" run means minutes right after an hour run or before a seconds run,
 * and months otherwise.
 */
#include "timepattern.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace tv {
namespace {

struct Token {
    QChar letter;  // lower-case pattern letter, or 0 for literal text
    int count;
    QString literal;
};

bool IsPatternLetter(QChar c) {
    const QChar l = c.toLower();
    return l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 'n' || l == 's';
}

std::vector<Token> Tokenize(const QString& pattern) {
    std::vector<Token> tokens;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (IsPatternLetter(c)) {
            int j = i;
            while (j < pattern.size() && pattern[j].toLower() == c.toLower()) ++j;
            tokens.push_back({c.toLower(), j - i, {}});
            i = j;
        } else {
            // Consecutive literal characters join one literal token.
            if (tokens.empty() || !tokens.back().letter.isNull())
                tokens.push_back({QChar(), 0, {}});
            tokens.back().literal += c;
            ++i;
        }
    }
    return tokens;
}

QString Padded(int64_t v, int width) {
    return QString::number(v).rightJustified(width, '0');
}

}  // namespace

bool IsTimePattern(const QString& pattern) {
    for (const QChar c : pattern)
        if (IsPatternLetter(c)) return true;
    return false;
}

QString PatternTimeText(double t, const QString& pattern) {
    // Rounded to whole seconds before anything is read from it.
    const int64_t secs = std::llround(t);
    const CivilTime c = ToCivil(secs);
    const bool negative = secs < 0;
    const int64_t a = std::llabs(secs);
    const std::vector<Token> tokens = Tokenize(pattern);
    bool elapsed = false;
    for (const Token& tk : tokens)
        if (tk.letter == 'h' && tk.count >= 3) elapsed = true;
    QString out;
    // Example: t = -3725 with "hhh:nn:ss" gives "-" then 01, 02 and 05: 3725 / 3600 = 1, 3725 / 60
    // % 60 = 2, 3725 % 60 = 5.
    if (elapsed && negative) out += '-';
    QChar previous;  // the last letter token, to tell minutes from months
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& tk = tokens[i];
        if (tk.letter.isNull()) {
            out += tk.literal;
            continue;
        }
        // Two or more letters pad to two digits, one letter gives no padding.
        const int w = tk.count >= 2 ? 2 : 1;
        switch (tk.letter.unicode()) {
            case 'y':
                // Up to two letters give the last two digits of the year, more give four.
                out += tk.count <= 2 ? Padded(c.year % 100, 2) : Padded(c.year, 4);
                break;
            case 'd':
                out += Padded(c.day, w);
                break;
            case 'h':
                if (tk.count >= 3)
                    out += Padded(a / 3600, 2);
                else
                    out += Padded(elapsed ? a / 3600 % 24 : c.hour, w);
                break;
            case 'n':
                out += Padded(elapsed ? a / 60 % 60 : c.minute, w);
                break;
            case 's':
                out += Padded(elapsed ? a % 60 : c.second, w);
                break;
            case 'm': {
                // The check looks at the nearest letter run after this one only, skipping literal
                // text: "hh:mm" and "mm:ss" give minutes, "mm/dd" gives the month.
                bool minute = previous == 'h';
                for (size_t j = i + 1; j < tokens.size(); ++j) {
                    if (tokens[j].letter.isNull()) continue;
                    if (tokens[j].letter == 's') minute = true;
                    break;
                }
                out += minute ? Padded(elapsed ? a / 60 % 60 : c.minute, w) : Padded(c.month, w);
                break;
            }
        }
        previous = tk.letter;
    }
    return out;
}

}  // namespace tv
