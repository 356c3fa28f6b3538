#pragma once
// Other copies of a program as processes of their own: forked copies of the test, each asking
// one question (whether another copy runs, say) and keeping what it took until it is ended.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tv::test {

// Lets copies that wait on it go at the same moment.
class StartGate {
  public:
    StartGate() {
        if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~StartGate() {
        Open();
        if (fds_[0] >= 0) ::close(fds_[0]);
    }
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    void Open() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }
    // In a copy: waits until the gate opens.
    void Wait() const {
        if (fds_[1] >= 0) ::close(fds_[1]);
        char c;
        while (::read(fds_[0], &c, 1) > 0) {
        }
    }

  private:
    int fds_[2];
};

class ForkedCopy {
  public:
    // ask runs in the copy, after the gate opens when one is given; its answer is a small number.
    explicit ForkedCopy(const std::function<int()>& ask, const StartGate* gate = nullptr) {
        int answer[2];
        if (::pipe(answer) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(answer[0]);
            if (gate) gate->Wait();
            const char result = static_cast<char>(ask());
            if (::write(answer[1], &result, 1) != 1) ::_exit(1);
            for (;;) ::pause();  // holds on to what it took until it is ended
        }
        ::close(answer[1]);
        answer_ = answer[0];
    }
    ~ForkedCopy() {
        End();
        if (answer_ >= 0) ::close(answer_);
    }
    ForkedCopy(const ForkedCopy&) = delete;
    ForkedCopy& operator=(const ForkedCopy&) = delete;

    // The copy's answer, or -1 when it gave none.
    int Answer() {
        char c;
        if (answer_ < 0 || ::read(answer_, &c, 1) != 1) return -1;
        return c;
    }
    // Ends the copy, as a process that is killed ends, and waits for it.
    void End() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int answer_ = -1;
};

}  // namespace tv::test
