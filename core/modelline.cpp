/*
 * Builds the file bytes with the model line first. Each old line is copied without its LF or CR LF
 * and ends in CR LF.
 */
#include "modelline.h"

namespace tv {

QByteArray WithModelLine(const QByteArray& old, const QByteArray& modelLine) {
    QByteArray out;
    out.reserve(old.size() + modelLine.size() + 64);
    out += modelLine;
    out += "\r\n";
    qsizetype start = 0;
    while (start < old.size()) {
        qsizetype end = old.indexOf('\n', start);
        const bool last = end < 0;
        if (last) end = old.size();
        qsizetype lineEnd = end;
        // A CR just before a line's end is dropped, also on a last line without LF. A final LF
        // adds no empty line.
        if (lineEnd > start && old[lineEnd - 1] == '\r') --lineEnd;
        out.append(old.constData() + start, lineEnd - start);
        out += "\r\n";
        start = end + 1;
    }
    return out;
}

}  // namespace tv
