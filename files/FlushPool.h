#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that wait for the disk on a run's behalf (each file's flush as it
// is written, the folders' flushes of a commit), started as work comes, up
// to `maxThreads`, and kept until the pool goes: a run starts them once, not
// per batch. They hold off the stop signals (StopCleanup.h), so that a
// stop's cleanup runs on the thread that lists the temporary files.
class FlushPool {
public:
    explicit FlushPool(std::size_t maxThreads);
    FlushPool(const FlushPool&) = delete;
    FlushPool& operator=(const FlushPool&) = delete;
    // Runs what is queued, then ends the threads.
    ~FlushPool();

    // Runs `work` on a thread of the pool; on the caller's where no thread
    // can be started at all. `work` must not throw.
    void Submit(std::function<void()> work);

private:
    void serve();

    std::size_t maxThreads_;
    std::mutex guard_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool ending_ = false;
};

// The pool's threads on this platform (FlushPool.cpp).
[[nodiscard]] std::size_t FlushThreadsAllowed();
