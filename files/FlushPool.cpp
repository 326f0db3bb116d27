#include "FlushPool.h"

#include "StopCleanup.h"

#include <algorithm>
#include <atomic>
#include <memory>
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

void FlushPool::RunAll(std::size_t count, const std::function<void(std::size_t)>& each)
{
    if (count == 0)
        return;
    struct Shared {
        std::atomic<std::size_t> next {0};
        std::mutex guard;
        std::condition_variable done;
        std::size_t finished = 0;
    };
    const auto shared = std::make_shared<Shared>();
    // Each taker runs indices until none is left and counts what it ran.
    const auto take = [shared, count, &each] {
        std::size_t ran = 0;
        for (std::size_t i = shared->next.fetch_add(1); i < count; i = shared->next.fetch_add(1)) {
            each(i);
            ++ran;
        }
        if (ran > 0) {
            const std::lock_guard<std::mutex> lock(shared->guard);
            shared->finished += ran;
            if (shared->finished == count)
                shared->done.notify_all();
        }
    };
    // `each` lives until the wait below ends: takers that start later find
    // no index left and never call it.
    for (std::size_t t = 1; t < std::min(count, maxThreads_ + 1); ++t)
        Submit(take);
    take();
    std::unique_lock<std::mutex> lock(shared->guard);
    shared->done.wait(lock, [&] { return shared->finished == count; });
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
