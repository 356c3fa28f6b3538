/*
 * Hands a path to the desktop: documents open with their program, programs start detached from
 * their folder.
 */
#include "shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tv {

void ShellOpenDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShellStartProgram(const QString& path) {
    QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}

}  // namespace tv
