/*
 * Opens a path only when it names a regular file, reporting the reason otherwise through *error.
 * O_NONBLOCK keeps the open of a FIFO or device from blocking; the file's type is then checked
 * with fstat, and for a regular file blocking mode is restored.
 */
#include "regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tv {

int OpenRegularFile(const char* path, int flags, int* error, mode_t mode) noexcept {
    int fd;
    do {
        // Retried when a signal interrupts the open.
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO without a reader refuses a writer that will not wait.
        *error = errno == ENXIO ? kNotRegularFile : errno;
        return -1;
    }
    struct stat st {};
    int failure = 0;
    if (::fstat(fd, &st) != 0) {
        failure = errno;
    } else if (S_ISDIR(st.st_mode)) {
        failure = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        failure = kNotRegularFile;
    } else {
        const int status = ::fcntl(fd, F_GETFL);
        // Clears O_NONBLOCK again, so later reads and writes block as usual.
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) failure = errno;
    }
    if (failure != 0) {
        ::close(fd);
        *error = failure;
        return -1;
    }
    return fd;
}

}  // namespace tv
