/*
 * Converts between QString and the system code page, and cuts encoded text to a byte limit without
 * splitting a character; LeftBytes chains the three: encode, cut, decode.
 */
#include "codepage.h"

#include <QStringDecoder>

namespace tv {

QByteArray ToSystemBytes(const QString& text) {
    return text.toLocal8Bit();
}

QString FromSystemBytes(std::string_view bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray CutToBytes(const QByteArray& encoded, int maxBytes) {
    if (maxBytes <= 0) return {};
    if (encoded.size() <= maxBytes) return encoded;
    // Step back until the head decodes to whole characters and encodes to itself again.
    for (int n = maxBytes; n > 0; --n) {
        const QByteArray head = encoded.left(n);
        QStringDecoder dec(QStringDecoder::System, QStringDecoder::Flag::Stateless);
        const QString text = dec.decode(head);
        // A head ending inside a character either reports a decode error or encodes back to other
        // bytes.
        if (!dec.hasError() && text.toLocal8Bit() == head) return head;
    }
    // Reached when no head of 1 to maxBytes bytes decodes whole.
    return {};
}

QString LeftBytes(const QString& text, int maxBytes) {
    return FromSystemBytes(CutToBytes(ToSystemBytes(text), maxBytes));
}

}  // namespace tv
