/*
 * Writes DateTime values as system-codepage bytes for a locale: a value on day zero becomes a time
 * of day alone, any other the locale's short date, then a space and the time unless it is
 * midnight. The constructor compiles the time pattern into tokens and checks the tokens against
 * the locale's own output at sample seconds. An unsupported letter or any mismatch leaves
 * compiled_ false, and every time is then formatted by QLocale instead. The date text is cached
 * per day, so later values on the same day reuse it.
 */
#include "datetext.h"

#include "codepage.h"

namespace tv {
namespace {

std::string Bytes(const QString& text) {
    return ToSystemBytes(text).toStdString();
}

// Writes the tens digit only when padding or when v is 10 or more: 7 gives "7", or "07" when
// padded.
void Digits(int v, bool pad, std::string& out) {
    if (pad || v >= 10) out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

}  // namespace

GeneralDateWriter::GeneralDateWriter(const QLocale& locale, const QString& timePattern)
    : locale_(locale), timePattern_(timePattern), day_(INT64_MIN) {
    am_[0] = Bytes(locale_.amText().toUpper());
    am_[1] = Bytes(locale_.amText().toLower());
    pm_[0] = Bytes(locale_.pmText().toUpper());
    pm_[1] = Bytes(locale_.pmText().toLower());
    compiled_ = Compile(timePattern);
    // Trust the compiled pattern only where it writes what the locale writes.
    for (int s : {0, 3723, 43199, 43200, 46800, 47045, 86399}) {
        if (!compiled_) break;
        std::string mine;
        AppendTime(s, mine);
        compiled_ = mine == Bytes(locale_.toString(QTime(0, 0).addSecs(s), timePattern_));
    }
}

bool GeneralDateWriter::Compile(const QString& p) {
    bool twelve = false;
    // Any a or A anywhere makes every h twelve-hour, even when the marker comes after the hour.
    for (QChar c : p) twelve |= c == 'a' || c == 'A';
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        qsizetype run = 1;
        while (i + run < p.size() && p[i + run] == c) ++run;
        if (c == '\'') {
            // Quoted text; two quotes stand for one.
            std::string text;
            qsizetype j = i + 1;
            // A run of quotes counts two at a time as one literal quote, so three quotes give a
            // quote and then open quoted text.
            if (run >= 2) {
                tokens_.push_back({Kind::Literal, "'"});
                i += 2;
                continue;
            }
            while (j < p.size()) {
                if (p[j] == '\'') {
                    if (j + 1 < p.size() && p[j + 1] == '\'') {
                        text += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += Bytes(QString(p[j]));
                ++j;
            }
            tokens_.push_back({Kind::Literal, text});
            // Skips the closing quote; an unterminated quote takes the rest of the pattern as
            // text.
            i = j + 1;
            continue;
        }
        // Runs longer than two are taken two at a time: "hhh" gives a padded hour and then an
        // unpadded one.
        const qsizetype n = std::min<qsizetype>(run, 2);
        if (c == 'h') {
            tokens_.push_back({twelve ? (n == 2 ? Kind::Hour12Pad : Kind::Hour12)
                                      : (n == 2 ? Kind::Hour24Pad : Kind::Hour24),
                               {}});
        } else if (c == 'H') {
            tokens_.push_back({n == 2 ? Kind::Hour24Pad : Kind::Hour24, {}});
        } else if (c == 'm') {
            tokens_.push_back({n == 2 ? Kind::MinutePad : Kind::Minute, {}});
        } else if (c == 's') {
            tokens_.push_back({n == 2 ? Kind::SecondPad : Kind::Second, {}});
        } else if (c == 'a' || c == 'A') {
            // "AP", "ap" or "A", "a"; mixed-case forms are left to the locale.
            const bool withP = i + 1 < p.size() && (p[i + 1] == 'p' || p[i + 1] == 'P');
            // Mixed-case "Ap" or "aP" fails the compile.
            if (withP && (p[i + 1] == 'P') != (c == 'A')) return false;
            tokens_.push_back({Kind::AmPm, c == 'A' ? "A" : "a"});
            i += withP ? 2 : 1;
            continue;
        } else if (c.isLetter()) {
            return false;  // date letters, time zone, milliseconds: the locale knows
        } else {
            tokens_.push_back({Kind::Literal, Bytes(p.mid(i, n))});
        }
        i += n;
    }
    return true;
}

void GeneralDateWriter::AppendTime(int s, std::string& out) {
    if (!compiled_) {
        out += Bytes(locale_.toString(QTime(0, 0).addSecs(s), timePattern_));
        return;
    }
    const int hour = s / 3600, minute = s / 60 % 60, second = s % 60;
    // Maps hour 0 to 12 and hour 13 to 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    for (const Token& t : tokens_) {
        switch (t.kind) {
            case Kind::Literal:
                out += t.text;
                break;
            case Kind::Hour12:
                Digits(hour12, false, out);
                break;
            case Kind::Hour12Pad:
                Digits(hour12, true, out);
                break;
            case Kind::Hour24:
                Digits(hour, false, out);
                break;
            case Kind::Hour24Pad:
                Digits(hour, true, out);
                break;
            case Kind::Minute:
                Digits(minute, false, out);
                break;
            case Kind::MinutePad:
                Digits(minute, true, out);
                break;
            case Kind::Second:
                Digits(second, false, out);
                break;
            case Kind::SecondPad:
                Digits(second, true, out);
                break;
            case Kind::AmPm:
                // Index 0 holds the upper-case text, picked by the "A" token; "a" takes the
                // lower-case text.
                out += (hour < 12 ? am_ : pm_)[t.text == "A" ? 0 : 1];
                break;
        }
    }
}

void GeneralDateWriter::Append(DateTime t, std::string& out) {
    // Rounds toward negative infinity, so t = -1 gives day -1 and secs = kSecondsPerDay - 1,
    // keeping secs non-negative.
    const int64_t day = t >= 0 ? t / kSecondsPerDay : -((-t + kSecondsPerDay - 1) / kSecondsPerDay);
    const int secs = static_cast<int>(t - day * kSecondsPerDay);
    if (day == 0) {
        AppendTime(secs, out);
        return;
    }
    // day_ starts at INT64_MIN, so the first dated value always builds the date text.
    if (day != day_) {
        day_ = day;
        date_ = Bytes(locale_.toString(ToQDateTime(t).date(), QLocale::ShortFormat));
    }
    out += date_;
    if (secs == 0) return;
    out += ' ';
    AppendTime(secs, out);
}

}  // namespace tv
