/*
 * A process-wide pool of threads fed from one deque under one mutex: Submit adds at the back,
 * SubmitFirst at the front, and each pool thread's Loop takes the front task and runs it outside
 * the lock. Run counts each finished task in finished_ and wakes done_, which WaitForAny watches,
 * so a thread helping with RunOne can sleep until some task ends. ForAll runs one task on the
 * calling thread and keeps taking waiting tasks until all of its own are done.
 */
#include "workers.h"

#include <algorithm>
#include <atomic>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tv {

int UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    // hardware_concurrency may report 0 when the count is unknown; the max turns that into 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

WorkerPool& WorkerPool::Get() {
    // Built once, on first use, with 1 to 8 taking part, the caller counted: a process allowed 4
    // cores gets 3 pool threads.
    static WorkerPool pool(std::clamp(UsableCores(), 1, 8));
    return pool;
}

WorkerPool::WorkerPool(int size) {
    // Starts at 1 because the thread that calls ForAll is counted as one of size.
    for (int i = 1; i < size; ++i) threads_.emplace_back([this] { Loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::SubmitFirst(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_);
        tasks_.push_front(std::move(task));
    }
    wake_.notify_one();
}

bool WorkerPool::RunOne() {
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (tasks_.empty()) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    Run(task);
    return true;
}

void WorkerPool::WaitForAny(std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> lock(m_);
    // A snapshot of the count, so the wait ends on any task that ends after this point, or after
    // most at the latest.
    const uint64_t seen = finished_;
    done_.wait_for(lock, most, [&] { return finished_ != seen; });
}

void WorkerPool::ForAll(size_t n, const std::function<void(size_t)>& fn) {
    if (n == 0) return;
    std::atomic<size_t> left{n};
    // Before the tasks waiting: the caller waits for these, the others wait for nobody.
    for (size_t i = 1; i < n; ++i)
        SubmitFirst([&fn, &left, i] {
            fn(i);
            left.fetch_sub(1, std::memory_order_acq_rel);
        });
    fn(0);
    left.fetch_sub(1, std::memory_order_acq_rel);
    // left and fn live in this frame and the queued lambdas refer to them, so this must not return
    // before left reaches 0; meanwhile the caller runs other waiting tasks or sleeps at most 1 ms.
    while (left.load(std::memory_order_acquire) > 0)
        if (!RunOne()) WaitForAny(std::chrono::milliseconds(1));
}

void WorkerPool::Run(std::function<void()>& task) {
    task();
    {
        std::lock_guard<std::mutex> lock(m_);
        ++finished_;
    }
    done_.notify_all();
}

void WorkerPool::Loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_);
            wake_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
            // Once stop_ is set, tasks still queued are dropped, not run.
            if (stop_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        Run(task);
    }
}

}  // namespace tv
