#pragma once
// Text in the system code page: the platform's local 8-bit conversion (UTF-8 here, the ANSI
// code page on Windows). Byte limits apply to the encoded bytes and never cut a character.
#include <QByteArray>
#include <QString>
#include <string_view>

namespace tv {

QByteArray ToSystemBytes(const QString& text);
QString FromSystemBytes(std::string_view bytes);
inline QString FromSystemBytes(const QByteArray& bytes) {
    return FromSystemBytes(std::string_view(bytes.constData(), bytes.size()));
}

// The longest head of the encoded text that holds at most maxBytes bytes and ends on a whole
// character.
QByteArray CutToBytes(const QByteArray& encoded, int maxBytes);
// The first n characters of a text as the platform counts them (n bytes of the code page).
QString LeftBytes(const QString& text, int maxBytes);

}  // namespace tv
