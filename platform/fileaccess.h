#pragma once
// Files the user names, for the viewer: opened for reading only when they are regular files
// (regularfile.h).
#include <QFile>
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

}  // namespace tv
