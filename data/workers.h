#pragma once
// Threads that live for the program, so that a load or a plot starts none of its own. Tasks
// run in the order given; the calling thread can take part.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tv {

// The cores this process may run on: those of its affinity mask where the system tells it
// (a machine's cores may be shared out), else the machine's; at least 1.
int UsableCores();

class WorkerPool {
  public:
    static WorkerPool& Get();
    int Size() const { return static_cast<int>(threads_.size()) + 1; }  // with the caller

    void Submit(std::function<void()> task);
    // Before the tasks that wait.
    void SubmitFirst(std::function<void()> task);
    // Runs one waiting task on the calling thread; false when none waits.
    bool RunOne();
    // Waits until a task ends or the time passes.
    void WaitForAny(std::chrono::milliseconds most);
    // Runs fn(0..n-1) and returns when all have run, taking part itself; its tasks go before
    // the tasks waiting.
    void ForAll(size_t n, const std::function<void(size_t)>& fn);

  private:
    explicit WorkerPool(int size);
    ~WorkerPool();
    void Run(std::function<void()>& task);
    void Loop();

    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::deque<std::function<void()>> tasks_;
    uint64_t finished_ = 0;
    bool stop_ = false;
};

}  // namespace tv
