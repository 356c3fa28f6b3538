#pragma once
// Plain files for the splitter: the input read by offset, the pieces written in large blocks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrand {

// The input, opened read-only; it is never written.
class InputFile {
  public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    // The size when opened: everything the split reads lies below it.
    uint64_t size() const { return size_; }
    // Reads up to n bytes at offset; fewer only at the end of the file.
    size_t ReadAt(uint64_t offset, char* dst, size_t n) const;
    bool IsSameFile(int other_fd) const;

  private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
};

// One piece being written. Creating empties an existing file of the name, but never the input.
class OutputFile {
  public:
    OutputFile() = default;
    static OutputFile Create(const std::string& path, const InputFile& input);
    static OutputFile Append(const std::string& path);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();

    const std::string& path() const { return path_; }
    bool is_open() const { return fd_ >= 0; }
    void Write(const char* data, size_t n);
    void Write(const std::string& data) { Write(data.data(), data.size()); }
    // Copies bytes of the input straight across, inside the kernel where it can: at the end of
    // what was written so far, or to a given place in the file (several threads may copy to one
    // file at once).
    void CopyFrom(const InputFile& input, uint64_t offset, uint64_t length);
    void CopyAt(const InputFile& input, uint64_t offset, uint64_t length, uint64_t at);
    void Close();
    // Closes and deletes a piece that could not be finished.
    void Discard() noexcept;

  private:
    OutputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    void Copy(const InputFile& input, uint64_t offset, uint64_t length, const uint64_t* at);
    void WriteAt(const char* data, size_t n, uint64_t at);
    // Takes the room that n bytes written at the end (at: at that place) add to the file.
    void Grow(size_t n, const uint64_t* at);
    int fd_ = -1;
    uint64_t end_ = 0;  // what the file has grown to, where the room is limited
    std::atomic<bool> kernel_copy_{true};
};

// Removes a file, ignoring failures.
void RemoveQuietly(const std::string& path) noexcept;

// The room left on the pieces' file system, for tests that stand in for a full disk: a write
// beyond it fails as on a full disk, and a piece removed gives its bytes back. Negative: no limit
// but the file system's own.
void SetPieceRoomForTests(int64_t bytes);

}  // namespace ostrand
