#pragma once
// Profile files (INI syntax): sections in square brackets, "key=value" lines, names matched
// regardless of case, CR LF line ends, text in the system code page.
#include <QByteArray>
#include <QString>

namespace tv {

// The value of key in section, or the default when the file, the section or the key is
// missing. Like a read into a buffer of bufferSize bytes, at most bufferSize - 1 bytes of the
// value are returned, never half a character. Blanks around the value are dropped, and a
// value enclosed in one pair of double quotes loses them.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int bufferSize, const QString& file);

// The bytes of a profile file, for many look-ups in one reading. False (and no bytes) when it
// cannot be opened as a regular file.
bool ReadProfile(const QString& file, QByteArray& data);
// The look-up of GetPrivateProfileString in a profile already in memory.
QString ProfileString(const QByteArray& data, const QString& section, const QString& key,
                      const QString& defaultValue, int bufferSize);
// Whether section holds key (with any value, an empty one included).
bool ProfileHasKey(const QByteArray& data, const QString& section, const QString& key);

// Writes key=value into section: replaces the value of an existing key in place, adds the key
// to the end of its section, or adds the section at the end of the file; creates the file when
// missing. Everything else in the file stays as it is. The new file replaces the old one only
// when it is written whole, so a failed write leaves the old file as it was. False on failure.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file);

}  // namespace tv
