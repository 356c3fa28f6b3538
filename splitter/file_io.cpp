/*
 * Opens the input read-only and writes piece files through raw descriptors, turning each system
 * error into a SplitError. OutputFile copies input ranges with copy_file_range where the file
 * systems allow it, and with a read-write loop otherwise, and reports a short input as a changed
 * file. When a test sets a room limit, every write is charged against a shared byte count through
 * Grow and every removal credits it back. ENOSPC is raised once that count runs out, and the
 * kernel copy is then skipped so that all bytes pass through the count.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "regularfile.h"
#include "split_error.h"

namespace ostrand {

namespace {

// The room of the tests' stand-in for a full disk; a piece takes what its file grows by.
std::atomic<int64_t> g_room{-1};
// Guards Grow's check and charge of g_room so they happen as one step.
std::mutex g_room_mutex;

// A negative room, including the default -1, means no limit.
bool RoomLimited() {
    return g_room.load(std::memory_order_relaxed) >= 0;
}

}  // namespace

void SetPieceRoomForTests(int64_t bytes) {
    g_room = bytes;
}

void FailOnFile(int error_number, const std::string& path) {
    const std::string reason = error_number == tv::kNotRegularFile
                                   ? std::string("not a regular file")
                                   : std::string(std::strerror(error_number));
    const std::string description = reason + ": '" + path + "'";
    // EACCES and EPERM become AccessRefused; every other error carries its reason and the path as
    // text.
    const bool refused = error_number == EACCES || error_number == EPERM;
    throw SplitError(refused ? SplitError::Kind::AccessRefused : SplitError::Kind::Other,
                     description);
}

InputFile::InputFile(const std::string& path) : path_(path) {
    int error = 0;
    struct stat st {};
    // The stat of the opened file gives the size, plus the device and inode that IsSameFile
    // compares.
    fd_ = tv::OpenRegularFile(path.c_str(), O_RDONLY, &error, 0, &st);
    if (fd_ < 0) FailOnFile(error, path);
    size_ = static_cast<uint64_t>(st.st_size);
    device_ = st.st_dev;
    inode_ = st.st_ino;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The loop retries after partial reads and EINTR; a result below n means the file ended first.
size_t InputFile::ReadAt(uint64_t offset, char* dst, size_t n) const {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_, dst + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            FailOnFile(errno, path_);
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool InputFile::IsSameFile(int other_fd) const {
    struct stat st {};
    if (::fstat(other_fd, &st) != 0) return false;
    return st.st_dev == device_ && st.st_ino == inode_;
}

OutputFile OutputFile::Create(const std::string& path, const InputFile& input) {
    // Opened without truncation first: a piece name that leads to the input (a link) must not
    // empty it.
    int error = 0;
    const int fd = tv::OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT, &error);
    if (fd < 0) FailOnFile(error, path);
    OutputFile out(path, fd);
    // The comparison uses device and inode, so links and other names for the input are caught.
    if (input.IsSameFile(fd)) {
        ::close(out.fd_);
        out.fd_ = -1;
        Fail("the piece would overwrite the input file: '" + path + "'");
    }
    if (::ftruncate(fd, 0) != 0) {
        const int err = errno;
        // The piece was created or opened here, so a failed truncation removes it.
        out.Discard();
        FailOnFile(err, path);
    }
    return out;
}

OutputFile OutputFile::Append(const std::string& path) {
    int error = 0;
    const int fd = tv::OpenRegularFile(path.c_str(), O_WRONLY | O_APPEND, &error);
    if (fd < 0) FailOnFile(error, path);
    return OutputFile(path, fd);
}

// The moved-from object gets fd -1, so its destructor closes nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      end_(other.end_),
      kernel_copy_(other.kernel_copy_.load()) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        end_ = other.end_;
        kernel_copy_ = other.kernel_copy_.load();
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Write(const char* data, size_t n) {
    // The room is charged before writing, so a refused write leaves the file unchanged.
    if (RoomLimited()) Grow(n, nullptr);
    while (n > 0) {
        const ssize_t put = ::write(fd_, data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            FailOnFile(errno, path_);
        }
        data += put;
        n -= static_cast<size_t>(put);
    }
}

void OutputFile::CopyFrom(const InputFile& input, uint64_t offset, uint64_t length) {
    Copy(input, offset, length, nullptr);
}

void OutputFile::CopyAt(const InputFile& input, uint64_t offset, uint64_t length, uint64_t at) {
    Copy(input, offset, length, &at);
}

void OutputFile::Copy(const InputFile& input, uint64_t offset, uint64_t length,
                      const uint64_t* at) {
    // A short input means the file shrank after its size was taken.
    auto changed = [&] {
        Fail("the input file changed while it was split: '" + input.path() + "'");
    };
    uint64_t to = at ? *at : 0;
    // copy_file_range advances only the local from and out, so offset, to and length are kept in
    // step by hand. Without at, the descriptor's own offset moves instead.
    while (kernel_copy_ && !RoomLimited() && length > 0) {
        loff_t from = static_cast<loff_t>(offset);
        loff_t out = static_cast<loff_t>(to);
        const ssize_t put = ::copy_file_range(input.fd(), &from, fd_, at ? &out : nullptr,
                                              static_cast<size_t>(length), 0);
        if (put < 0) {
            if (errno == EINTR) continue;
            // File systems that cannot copy in the kernel get the plain loop below.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                errno == EBADF) {
                // This also turns off the kernel copy for every later copy into this piece.
                kernel_copy_ = false;
                break;
            }
            FailOnFile(errno, path_);
        }
        if (put == 0) changed();
        offset += static_cast<uint64_t>(put);
        to += static_cast<uint64_t>(put);
        length -= static_cast<uint64_t>(put);
    }
    if (length == 0) return;
    // The fallback buffer is at most 1 MiB; for example, 3 MiB take three reads and three writes.
    std::vector<char> buffer(std::min<uint64_t>(length, 1u << 20));
    while (length > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
        const size_t got = input.ReadAt(offset, buffer.data(), want);
        if (got < want) changed();
        if (at) {
            WriteAt(buffer.data(), got, to);
        } else {
            Write(buffer.data(), got);
        }
        offset += got;
        to += got;
        length -= got;
    }
}

void OutputFile::WriteAt(const char* data, size_t n, uint64_t at) {
    if (RoomLimited()) Grow(n, &at);
    while (n > 0) {
        const ssize_t put = ::pwrite(fd_, data, n, static_cast<off_t>(at));
        if (put < 0) {
            if (errno == EINTR) continue;
            FailOnFile(errno, path_);
        }
        data += put;
        at += static_cast<uint64_t>(put);
        n -= static_cast<size_t>(put);
    }
}

void OutputFile::Grow(size_t n, const uint64_t* at) {
    std::lock_guard<std::mutex> lock(g_room_mutex);
    // end_ is the highest end written so far, and only bytes past it cost room. For example, with
    // end_ at 100, writing 50 bytes at 80 reaches 130 and costs 30. A Write without at counts from
    // end_.
    const uint64_t end = std::max(end_, (at ? *at : end_) + n);
    const int64_t growth = static_cast<int64_t>(end - end_);
    if (g_room < growth) FailOnFile(ENOSPC, path_);
    g_room -= growth;
    end_ = end;
}

void OutputFile::Close() {
    if (fd_ < 0) return;
    // fd_ is cleared first, so the destructor does not try a failed close again.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) FailOnFile(errno, path_);
}

void OutputFile::Discard() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    RemoveQuietly(path_);
}

void RemoveQuietly(const std::string& path) noexcept {
    struct stat st {};
    // Only a regular file that lstat sees and unlink removes gives its size back to the room.
    if (RoomLimited() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::unlink(path.c_str()) == 0) {
        g_room += st.st_size;
        return;
    }
    ::unlink(path.c_str());
}

}  // namespace ostrand
