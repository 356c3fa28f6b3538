/*
 * Tests the process-wide worker pool: that its size comes from the usable cores, that ForAll runs
 * each index once even when nested or called from several threads, that tasks submitted from other
 * tasks also run once, and the queue order of Submit and SubmitFirst. RunUntil lets the test
 * thread drain tasks itself until a counter is reached. HeldWorkers parks every pool thread inside
 * a task of its own, so that the order of later tasks can be seen on the calling thread alone. The
 * one-core case runs in a child process, so its affinity is set before the pool singleton is first
 * built there.
 */
#include "workers.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tv;

namespace {

// Waits on the pool, taking part, until done reaches n.
void RunUntil(const std::atomic<int>& done, int n) {
    WorkerPool& pool = WorkerPool::Get();
    // The acquire load pairs with the release fetch_add in the tasks, so their writes to shared
    // vectors are visible once the loop ends. When RunOne finds nothing queued, the thread waits
    // up to 1 ms instead of spinning.
    while (done.load(std::memory_order_acquire) < n)
        if (!pool.RunOne()) pool.WaitForAny(std::chrono::milliseconds(1));
}

// Holds every worker thread of the pool in a task of its own until it is opened, so that
// only the calling thread takes tasks meanwhile.
class HeldWorkers {
  public:
    // Size counts the calling thread, so n_ is the number of pool threads, and one blocking task
    // is submitted for each. The constructor returns only after all n_ tasks have started, so
    // every pool thread is inside one. With a pool of size 1, n_ is 0 and nothing is held.
    HeldWorkers() : n_(WorkerPool::Get().Size() - 1) {
        for (int i = 0; i < n_; ++i)
            WorkerPool::Get().Submit([this] {
                std::unique_lock<std::mutex> lock(m_);
                ++held_;
                cv_.notify_all();
                // The wait releases m_, so the other held tasks and the destructor can take the
                // lock while this task blocks.
                cv_.wait(lock, [this] { return open_; });
                ++left_;
                cv_.notify_all();
            });
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return held_ == n_; });
    }
    ~HeldWorkers() {
        std::unique_lock<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
        // The destructor waits until every held task has left, because the tasks capture this and
        // would otherwise touch a destroyed object.
        cv_.wait(lock, [this] { return left_ == n_; });
    }

  private:
    const int n_;
    std::mutex m_;
    std::condition_variable cv_;
    int held_ = 0, left_ = 0;
    bool open_ = false;
};

}  // namespace

TEST(WorkerPoolTest, ThePoolIsSizedByTheUsableCoresWithTheCaller) {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A pid of 0 asks for the calling thread's own mask, the same set UsableCores is expected to
    // count.
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&set));
    // Example: with 16 usable cores the pool is 8, and with 1 core it is 1, the caller alone.
    EXPECT_EQ(WorkerPool::Get().Size(), std::clamp(UsableCores(), 1, 8));
    EXPECT_EQ(&WorkerPool::Get(), &WorkerPool::Get());
}

TEST(WorkerPoolTest, ForAllRunsEveryIndexOnceAndItsResultsAreSeenAfter) {
    // The sizes cover an empty loop, one and two indices, exactly one per thread, and far more
    // indices than threads.
    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, static_cast<size_t>(WorkerPool::Get().Size()),
                     size_t{5000}}) {
        std::vector<int> runs(n, 0);  // plain ints: ForAll's return must order them
        WorkerPool::Get().ForAll(n, [&](size_t i) { ++runs[i]; });
        EXPECT_EQ(runs, std::vector<int>(n, 1)) << n;
    }
}

TEST(WorkerPoolTest, ForAllInsideForAllAndFromSeveralThreadsAtOnce) {
    constexpr size_t kOuter = 12, kInner = 40;
    constexpr int kCallers = 3;
    std::vector<std::vector<int>> runs(kCallers, std::vector<int>(kOuter * kInner, 0));
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
        callers.emplace_back([&runs, t] {
            // Each (t, i, j) owns a distinct slot, i * 40 + j in caller t's vector, so plain ints
            // suffice; join orders the writes before the check.
            WorkerPool::Get().ForAll(kOuter, [&](size_t i) {
                WorkerPool::Get().ForAll(kInner, [&](size_t j) { ++runs[t][i * kInner + j]; });
            });
        });
    for (auto& c : callers) c.join();
    for (int t = 0; t < kCallers; ++t)
        EXPECT_EQ(runs[t], std::vector<int>(kOuter * kInner, 1)) << "caller " << t;
}

TEST(WorkerPoolTest, SubmittedTasksRunOnceAlsoWhenTasksSubmitMore) {
    // Several threads submit at once, and every task of theirs submits one more.
    constexpr int kThreads = 4, kEach = 200, kAll = 2 * kThreads * kEach;
    std::vector<int> runs(kAll, 0);
    std::atomic<int> done{0};
    std::vector<std::thread> submitters;
    for (int t = 0; t < kThreads; ++t)
        submitters.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k) {
                // Each first task owns an even slot and its follow-up the next odd one. For
                // example, t = 1 and k = 3 give 2 * 203 = 406 and 407, so all 1600 slots are
                // distinct.
                const int slot = 2 * (t * kEach + k);
                WorkerPool::Get().Submit([&, slot] {
                    ++runs[slot];
                    WorkerPool::Get().Submit([&, slot] {
                        ++runs[slot + 1];
                        done.fetch_add(1, std::memory_order_release);
                    });
                    // The count is raised after the follow-up is submitted, so done reaches kAll
                    // only when both tasks of every pair have run.
                    done.fetch_add(1, std::memory_order_release);
                });
            }
        });
    for (auto& s : submitters) s.join();
    RunUntil(done, kAll);
    EXPECT_EQ(runs, std::vector<int>(kAll, 1));
    // Once every counted task has run, nothing may be left queued.
    EXPECT_FALSE(WorkerPool::Get().RunOne());
}

TEST(WorkerPoolTest, TasksRunInTheOrderGivenWithSubmitFirstBeforeTheWaitingOnes) {
    const HeldWorkers held;
    // Tasks still queued from earlier tests are drained here, so only this test's tasks are run
    // below.
    while (WorkerPool::Get().RunOne()) {
    }
    std::string order;  // written only on this thread: RunOne runs the task here
    const auto caller = std::this_thread::get_id();
    bool here = true;
    auto task = [&](char c) {
        return [&, c] {
            order += c;
            here = here && std::this_thread::get_id() == caller;
        };
    };
    WorkerPool& pool = WorkerPool::Get();
    pool.Submit(task('a'));
    pool.Submit(task('b'));
    pool.SubmitFirst(task('c'));
    pool.Submit(task('d'));
    pool.SubmitFirst(task('e'));
    while (pool.RunOne()) {
    }
    // Submit appends and SubmitFirst prepends: [a,b], then [c,a,b], then [c,a,b,d], then
    // [e,c,a,b,d].
    EXPECT_EQ(order, "ecabd");
    // ForAll's own tasks go before one that waits, and it returns without running that one.
    order.clear();
    pool.Submit(task('w'));
    // The indices may run in any order, so the text is sorted before it is compared.
    pool.ForAll(4, [&](size_t i) { order += static_cast<char>('0' + i); });
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, "0123");
    // The waiting task w is still queued after ForAll returns, and it runs only now.
    EXPECT_TRUE(pool.RunOne());
    EXPECT_EQ(order, "0123w");
    EXPECT_TRUE(here);
}

TEST(WorkerPoolTest, WithOneUsableCoreTheCallerRunsEverything) {
    // In a process of its own, limited to one core before the pool is first made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto alone = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        // Each step that can fail returns its own exit code from 10 to 16, so the child's code
        // names the failing step.
        if (sched_getaffinity(0, sizeof set, &set) != 0) return 10;
        int first = 0;
        while (!CPU_ISSET(first, &set)) ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) return 11;
        if (UsableCores() != 1) return 12;
        WorkerPool& pool = WorkerPool::Get();
        if (pool.Size() != 1) return 13;
        const auto caller = std::this_thread::get_id();
        std::vector<int> runs(300, 0);
        bool here = true;
        pool.ForAll(runs.size(), [&](size_t i) {
            ++runs[i];
            here = here && std::this_thread::get_id() == caller;
        });
        if (runs != std::vector<int>(runs.size(), 1)) return 14;
        if (!here) return 15;
        int ran = 0;
        pool.Submit([&] { ++ran; });
        // Exactly one task runs, and then the queue is empty.
        if (!pool.RunOne() || ran != 1 || pool.RunOne()) return 16;
        return 0;
    };
    // The child exits with the lambda's result; any stderr output is accepted.
    EXPECT_EXIT(std::exit(alone()), testing::ExitedWithCode(0), "");
}
