/*
 * Wraps QFile and QSaveFile so that user-named paths are opened only as regular files and saves
 * replace their target wholly or not at all. Reading and appending go through OpenRegular, which
 * opens the descriptor through OpenRegularFile and hands it to QFile. Saving checks the name with
 * NamesNonRegularFile, writes with WriteAll and finishes with CommitWhole, cancelling the save
 * file on failure. Failures return false with a short text in why, except OpenForReading, which
 * calls Fail.
 */
#include "fileaccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "error.h"
#include "regularfile.h"

namespace tv {

std::string OpenFailureText(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "File not found";
        case EACCES:
        case EPERM:
            return "Permission denied";
        case EMFILE:
        case ENFILE:
            return "Too many files";
        // Any error not listed gets the general access text.
        default:  // a folder, a FIFO, a device
            return "Path/File access error";
    }
}

namespace {

// Opens file by its name with flags as a regular file and hands the descriptor to it.
bool OpenRegular(QFile& file, int flags, QIODevice::OpenMode mode, QString* why) {
    int error = 0;
    const int fd = OpenRegularFile(QFile::encodeName(file.fileName()).constData(), flags, &error);
    // With AutoCloseHandle the QFile closes the descriptor when it closes. If its open fails, the
    // descriptor is still this function's to close.
    if (fd >= 0 && file.open(fd, mode, QFileDevice::AutoCloseHandle)) return true;
    if (fd >= 0) ::close(fd);  // a refused descriptor stays ours
    // A descriptor that opened but was refused by QFile is reported with the kNotRegularFile text,
    // not with errno.
    if (why) *why = QString::fromStdString(OpenFailureText(fd >= 0 ? kNotRegularFile : error));
    return false;
}

}  // namespace

bool TryOpenForReading(QFile& file, QString* why, QIODevice::OpenMode extra) {
    return OpenRegular(file, O_RDONLY, QIODevice::ReadOnly | extra, why);
}

bool TryOpenForAppending(QFile& file) {
    return OpenRegular(file, O_WRONLY | O_APPEND | O_CREAT,
                       QIODevice::WriteOnly | QIODevice::Append, nullptr);
}

void OpenForReading(QFile& file, QIODevice::OpenMode extra) {
    QString why;
    if (!TryOpenForReading(file, &why, extra)) Fail(why.toStdString());
}

bool WriteAll(QIODevice& device, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 n = device.write(data, size);
        // Zero counts as a failure as well as -1, so a device that accepts nothing cannot loop
        // forever.
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

bool OpenSaveFile(QSaveFile& file, QString* why) {
    int error = 0;
    if (NamesNonRegularFile(QFile::encodeName(file.fileName()).constData(), &error)) {
        if (why) *why = QString::fromStdString(OpenFailureText(kNotRegularFile));
        return false;
    }
    if (file.open(QIODevice::WriteOnly)) return true;
    if (why) *why = file.errorString();
    return false;
}

bool CommitWhole(QSaveFile& file, QString* why) {
    // A flush that wrote part of the buffer does not say why it stopped; the next one does.
    if (!file.flush() && !file.flush()) {
        if (why) *why = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.commit()) return true;
    if (why) *why = file.errorString();
    return false;
}

bool SaveWhole(const QString& path, const QByteArray& bytes, QString* why) {
    QSaveFile file(path);
    if (!OpenSaveFile(file, why)) return false;
    if (WriteAll(file, bytes.constData(), bytes.size())) return CommitWhole(file, why);
    if (why) *why = file.errorString();
    // A failed write leaves the target untouched, because cancelWriting discards the unfinished
    // save.
    file.cancelWriting();
    return false;
}

}  // namespace tv
