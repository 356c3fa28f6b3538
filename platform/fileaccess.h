#pragma once
// Files the user names, for the viewer: opened for reading only when they are regular files
// (regularfile.h), and written whole or not at all.
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <string>

namespace tv {

// The short description of a failed open: error as OpenRegularFile gives it.
std::string OpenFailureText(int error);

// Opens file (by its name) read-only, with extra flags such as Unbuffered, refusing anything
// but a regular file without waiting on it. False with *why set when it cannot be opened.
bool TryOpenForReading(QFile& file, QString* why, QIODevice::OpenMode extra = QIODevice::NotOpen);
// The same, failing with the description.
void OpenForReading(QFile& file, QIODevice::OpenMode extra = QIODevice::NotOpen);
// Opens file for appending, created when missing, refusing anything but a regular file.
bool TryOpenForAppending(QFile& file);

// Writes all of data, call after call: a short write does not tell why it stopped, the call
// after it fails with the reason in the device's errorString().
bool WriteAll(QIODevice& device, const char* data, qint64 size);

// Opens a save file for writing. Refused when its name is taken by something other than a
// regular file: putting the file in place would replace a device or a FIFO. False with *why
// set when it cannot be opened.
bool OpenSaveFile(QSaveFile& file, QString* why = nullptr);

// Puts a save file in place when all that was written reached it; otherwise the target stays
// as it was and *why tells the reason. (commit() alone would also put in place a file whose
// last buffered bytes could not be written, on a full disk for one.)
bool CommitWhole(QSaveFile& file, QString* why = nullptr);

// Replaces the file at path by bytes, whole or not at all.
bool SaveWhole(const QString& path, const QByteArray& bytes, QString* why = nullptr);

}  // namespace tv
