#include "regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tv {

namespace {

int NotRegular(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
}

}  // namespace

bool NamesNonRegularFile(const char* path, int* error) noexcept {
    struct stat st {};
    if (::stat(path, &st) != 0 || S_ISREG(st.st_mode)) return false;
    *error = NotRegular(st);
    return true;
}

int OpenRegularFile(const char* path, int flags, int* error, mode_t mode,
                    struct stat* info) noexcept {
    // What is no file is not even opened where that can be seen before: opening a device can
    // do things. The check after the open covers a name that changes in between.
    if (NamesNonRegularFile(path, error)) return -1;
    return OpenAndCheckRegularFile(path, flags, error, mode, info);
}

int OpenAndCheckRegularFile(const char* path, int flags, int* error, mode_t mode,
                            struct stat* info) noexcept {
    struct stat st {};
    int fd;
    do {
        // A terminal opened by a process without one would become its controlling terminal
        // before the check below could refuse it.
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO without a reader refuses a writer that will not wait.
        *error = errno == ENXIO ? kNotRegularFile : errno;
        return -1;
    }
    int failure = 0;
    if (::fstat(fd, &st) != 0) {
        failure = errno;
    } else if (!S_ISREG(st.st_mode)) {
        failure = NotRegular(st);
    } else {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) failure = errno;
    }
    if (failure != 0) {
        ::close(fd);
        *error = failure;
        return -1;
    }
    if (info) *info = st;
    return fd;
}

}  // namespace tv
