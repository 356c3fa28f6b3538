#pragma once
// Opening a file chosen by name without waiting on it. A FIFO blocks open(2) until a writer
// comes and a device's bytes never end, so only regular files are opened. Plain POSIX: the
// splitter uses it too.
#include <sys/stat.h>
#include <sys/types.h>

namespace tv {

// The error of a path that names something other than a regular file or a folder (a FIFO,
// a device, a socket).
inline constexpr int kNotRegularFile = -1;

// Opens path with flags (O_RDONLY, or O_WRONLY with O_CREAT and the like) and close-on-exec;
// the open itself never blocks, later reads and writes do. Returns the descriptor, or -1 with
// *error set: the errno of the failed call, EISDIR for a folder, kNotRegularFile for anything
// else that is not a regular file.
// info, when given, receives the descriptor's status.
int OpenRegularFile(const char* path, int flags, int* error, mode_t mode = 0666,
                    struct stat* info = nullptr) noexcept;

// OpenRegularFile without its first look at the name: the open and the check of what was
// opened. It alone stands when the name changes between that look and the open, so nothing
// it opens may act on the process (a terminal never becomes the controlling one).
int OpenAndCheckRegularFile(const char* path, int flags, int* error, mode_t mode = 0666,
                            struct stat* info = nullptr) noexcept;

// True when path names something that exists and is not a regular file; *error then says
// what (EISDIR or kNotRegularFile). A missing name is no such thing.
bool NamesNonRegularFile(const char* path, int* error) noexcept;

}  // namespace tv
