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

    // Has `count` threads (at most maxThreads) ready before their work
    // comes: the pool's own threads start them, so that the caller, and
    // later Submit, do not wait for threads to start.
    void Prepare(std::size_t count);

    // Runs `work` on a thread of the pool; on the caller's where no thread
    // can be started at all. `work` must not throw.
    void Submit(std::function<void()> work);

private:
    void serve();
    // Starts threads until there are as many as wanted; called by the
    // pool's threads, with `lock` held (released while one starts).
    void grow(std::unique_lock<std::mutex>& lock);

    std::size_t maxThreads_;
    std::mutex guard_;
    std::condition_variable wake_;
    std::condition_variable started_; // a thread has been started, or failed to
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    std::size_t wanted_ = 0;   // threads asked for by Prepare
    std::size_t starting_ = 0; // threads being started by the pool's own
    bool growing_ = false;     // one of the pool's threads is starting more
    bool ending_ = false;
};

// The pool's threads on this platform (FlushPool.cpp).
[[nodiscard]] std::size_t FlushThreadsAllowed();
