/*
 * Builds the texts the grid shows and reads: date-times, the letter heads of columns, and the tab-
 * and return-separated clip text that fills heads and cells. Heads live in the model's corner,
 * colHeads and rowHeads; data cells go through SetCell, so clip text is limited to the current
 * size. SetText routes heads through SetClip, and GetText reads back the same places with default
 * heads when none was set.
 */
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "error.h"
#include "fpspread.h"
#include "fpspread_parts.h"

namespace tv {
namespace {

struct Designators {
    QByteArray am, pm;
};
const Designators& AmPm() {
    // The system locale is read once, on the first date-time formatted; later locale changes are
    // not seen.
    static const Designators d = [] {
        const QLocale loc = QLocale::system();
        QString am = loc.amText(), pm = loc.pmText();
        if (am.isEmpty()) am = "AM";
        if (pm.isEmpty()) pm = "PM";
        return Designators{am.toUtf8(), pm.toUtf8()};
    }();
    return d;
}

// Writes only the last two digits of v.
char* Put2(char* p, int v) {
    *p++ = static_cast<char>('0' + v / 10 % 10);
    *p++ = static_cast<char>('0' + v % 10);
    return p;
}

}  // namespace

// The designator comes before the hour: 2000-12-28 at 22:58:58 gives "2000-12-28 PM 10:58:58", and
// 10:58:58 gives AM. The designator is cut to 32 bytes so the text stays within the 64-byte
// buffer.
int TimeTextBytes(DateTime t, char* buf) {
    const CivilTime c = ToCivil(t);
    char* p = buf;
    int y = c.year;
    if (y < 0) {
        *p++ = '-';
        y = -y;
    }
    p = Put2(p, y / 100);
    p = Put2(p, y % 100);
    *p++ = '-';
    p = Put2(p, c.month);
    *p++ = '-';
    p = Put2(p, c.day);
    *p++ = ' ';
    const QByteArray& d = c.hour < 12 ? AmPm().am : AmPm().pm;
    const size_t dn = std::min<size_t>(static_cast<size_t>(d.size()), 32);
    std::memcpy(p, d.constData(), dn);
    p += dn;
    *p++ = ' ';
    // Hours 0 and 12 show as 12, with no leading zero below 10.
    const int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    if (h12 >= 10) *p++ = '1';
    *p++ = static_cast<char>('0' + h12 % 10);
    *p++ = ':';
    p = Put2(p, c.minute);
    *p++ = ':';
    p = Put2(p, c.second);
    return static_cast<int>(p - buf);
}

QString ColumnLetters(int col) {
    QString s;
    // Letters count from 1, not 0: 28 gives B from (27 % 26), then c becomes 1 and gives A, so
    // "AB".
    for (int c = col; c > 0; c = (c - 1) / 26) s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

QString fpSpread::DateTimeText(DateTime t) {
    char buf[80];
    return QString::fromUtf8(buf, TimeTextBytes(t, buf));
}

void fpSpread::SetClip(const QString& clip) {
    const QStringList lines = clip.split(QChar('\r'));
    for (int r = 0; r < lines.size(); ++r) {
        QString line = lines[r];
        // A line feed after a return is dropped, so both CR and CRLF line ends work.
        if (r > 0 && line.startsWith('\n')) line.remove(0, 1);
        const QStringList fields = line.split(QChar('\t'));
        for (int c = 0; c < fields.size(); ++c) {
            // Heads are kept whatever the current size (they are often set before it);
            // data cells only inside it.
            if (r > 0 && c > 0 && (c > model_->maxCols || r > model_->maxRows)) continue;
            if (r == 0 && c == 0)
                model_->corner = fields[c];
            else if (r == 0)
                model_->colHeads[c] = fields[c];
            else if (c == 0)
                model_->rowHeads[r] = fields[c];
            else
                model_->SetCell(c, r, fields[c]);
        }
    }
    // Every head is reported changed, since any of them may have been set.
    if (model_->maxCols > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->maxCols - 1);
    if (model_->maxRows > 0)
        emit model_->headerDataChanged(
            Qt::Vertical, 0, static_cast<int>(std::min<int64_t>(model_->maxRows, INT32_MAX)) - 1);
    FitColumns();  // the heads may have changed
}

QString fpSpread::GetText(int col, int64_t row) const {
    if (col < 0 || row < 0) return {};
    if (row == 0 && col == 0) return model_->corner;
    if (row == 0) {
        auto it = model_->colHeads.find(col);
        return it != model_->colHeads.end() ? it->second : ColumnLetters(col);
    }
    if (col == 0) {
        auto it = model_->rowHeads.find(row);
        return it != model_->rowHeads.end() ? it->second : QString::number(row);
    }
    return model_->CellText(col, row);
}

void fpSpread::SetText(int col, int64_t row, const QString& text) {
    if (col < 0 || row < 0) Fail("Invalid property value");
    if (row == 0 || col == 0) {
        SetClip(QString(row == 0 ? QString(col, '\t') : QString(row, '\r')) + text);
        return;
    }
    model_->SetCell(col, row, text);
}

}  // namespace tv
