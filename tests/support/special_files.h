#pragma once
// Files that are not files, and a file-size limit, for tests of the readers and writers.
// Plain POSIX, so that every suite can use them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

namespace tv::test {

// A FIFO at path. A program that opened it blocking would wait for ever; so that such a test
// cannot hang, a helper thread opens the other end once a generous time has passed and keeps
// doing so until the FIFO goes. Fired() tells that it had to: something waited on the FIFO.
class FifoRelease {
  public:
    explicit FifoRelease(std::string path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0644), 0) << path_;
        // A writer released this way finds no reader: a failed write, not the end of the test.
        previous_ = std::signal(SIGPIPE, SIG_IGN);
        thread_ = std::thread([this] { Run(); });
    }
    ~FifoRelease() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        std::signal(SIGPIPE, previous_);
    }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    const std::string& path() const { return path_; }
    // Still there, and still a FIFO.
    bool Intact() const {
        struct stat st {};
        return ::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }
    bool Fired() const {
        std::lock_guard<std::mutex> lock(m_);
        return fired_;
    }

  private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_);
        if (wake_.wait_for(lock, std::chrono::seconds(20), [this] { return stop_; })) return;
        fired_ = true;
        while (!stop_) {
            // Both ends at once: releases a reader and a writer waiting in open(2).
            const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
        }
    }

    std::string path_;
    void (*previous_)(int) = SIG_DFL;
    mutable std::mutex m_;
    std::condition_variable wake_;
    bool stop_ = false, fired_ = false;
    std::thread thread_;
};

// Files of this process may not grow beyond bytes while it lives; a write past that fails
// with EFBIG, as one on a full disk fails with ENOSPC. Works as root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &before_), 0);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_{};
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace tv::test
