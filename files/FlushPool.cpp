#include "FlushPool.h"

#include "StopCleanup.h"

#include <algorithm>
#include <optional>
#include <system_error>

FlushPool::FlushPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}

FlushPool::~FlushPool()
{
    {
        std::unique_lock<std::mutex> lock(guard_);
        ending_ = true;
        wake_.notify_all();
        // No thread is started once ending; one being started is waited for.
        started_.wait(lock, [&] { return starting_ == 0; });
    }
    for (std::thread& thread : threads_)
        thread.join();
}

void FlushPool::Prepare(std::size_t count)
{
    std::unique_lock<std::mutex> lock(guard_);
    const std::size_t before = wanted_;
    wanted_ = std::max(wanted_, std::min(count, maxThreads_));
    if (wanted_ == before || ending_ || threads_.size() + starting_ >= wanted_)
        return;
    if (threads_.empty() && starting_ == 0) {
        // The first is started here; it starts the others.
        try {
            threads_.push_back(file_system::StartWithoutStops([this] { serve(); }));
        } catch (const std::system_error&) {
            wanted_ = 0; // Submit starts them, or does the work itself
        }
        return;
    }
    if (!growing_ && idle_ > 0) {
        lock.unlock();
        wake_.notify_one(); // an idle thread starts the rest
    }
}

void FlushPool::Submit(std::function<void()> work)
{
    std::unique_lock<std::mutex> lock(guard_);
    queue_.push_back(std::move(work));
    // A thread for each piece waiting, counting the idle ones, which may not
    // have woken for theirs yet.
    if (queue_.size() > idle_ && threads_.size() + starting_ < maxThreads_) {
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

void FlushPool::grow(std::unique_lock<std::mutex>& lock)
{
    if (growing_)
        return;
    growing_ = true;
    while (!ending_ && threads_.size() + starting_ < wanted_) {
        ++starting_;
        lock.unlock();
        std::optional<std::thread> thread;
        try {
            thread.emplace(file_system::StartWithoutStops([this] { serve(); }));
        } catch (const std::system_error&) {
        }
        lock.lock();
        --starting_;
        if (thread)
            threads_.push_back(std::move(*thread));
        else
            wanted_ = threads_.size() + starting_; // no more to be had
        started_.notify_all();
    }
    growing_ = false;
}

void FlushPool::serve()
{
    std::unique_lock<std::mutex> lock(guard_);
    for (;;) {
        grow(lock);
        ++idle_;
        wake_.wait(lock, [&] {
            return ending_ || !queue_.empty() || (!growing_ && threads_.size() + starting_ < wanted_);
        });
        --idle_;
        if (queue_.empty()) {
            if (ending_)
                return; // nothing left
            continue;   // woken to start more threads
        }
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
