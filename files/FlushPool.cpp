#include "FlushPool.h"

#include "StopCleanup.h"

#include <system_error>

FlushPool::FlushPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}

FlushPool::~FlushPool()
{
    {
        const std::lock_guard<std::mutex> lock(guard_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void FlushPool::Submit(std::function<void()> work)
{
    std::unique_lock<std::mutex> lock(guard_);
    queue_.push_back(std::move(work));
    if (idle_ == 0 && threads_.size() < maxThreads_) {
        try {
            threads_.push_back(file_system::StartWithoutStops([this] { serve(); }));
        } catch (const std::system_error&) {
            if (threads_.empty()) {
                // No thread to be had: done here, as the caller would.
                std::function<void()> here = std::move(queue_.back());
                queue_.pop_back();
                lock.unlock();
                here();
                return;
            }
        }
    }
    lock.unlock();
    wake_.notify_one();
}

void FlushPool::serve()
{
    std::unique_lock<std::mutex> lock(guard_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [&] { return ending_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty())
            return; // ending, nothing left
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work();
        lock.lock();
    }
}

std::size_t FlushThreadsAllowed()
{
#ifdef _WIN32
    return 1; // Windows flushes one file at a time
#else
    // As many flushes waiting at once as served a whole batch best
    // (docs/performance.md).
    return 64;
#endif
}
