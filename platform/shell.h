#pragma once
// The shell's "open": documents open with their program, programs start without waiting.
#include <QString>

namespace tv {

// Opens a document (a picture) with the desktop's program for it. The result is not checked.
void ShellOpenDocument(const QString& path);
// Starts a program detached, with no arguments. The result is not checked.
void ShellStartProgram(const QString& path);

}  // namespace tv
