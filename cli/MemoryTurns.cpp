#include "MemoryTurns.h"

void MemoryTurns::Take(std::size_t index, std::uint64_t bytes)
{
    std::unique_lock<std::mutex> lock(guard_);
    changed_.wait(lock, [&] { return stopped_ || (turn_ == index && (inFlight_ == 0 || inFlight_ + bytes <= limit_)); });
    if (stopped_)
        throw Stopped {};
    inFlight_ += bytes;
    ++turn_;
    changed_.notify_all();
}

void MemoryTurns::Pass(std::size_t index)
{
    std::unique_lock<std::mutex> lock(guard_);
    changed_.wait(lock, [&] { return stopped_ || turn_ == index; });
    ++turn_;
    changed_.notify_all();
}

void MemoryTurns::Give(std::uint64_t bytes)
{
    const std::lock_guard<std::mutex> lock(guard_);
    inFlight_ -= bytes;
    changed_.notify_all();
}

void MemoryTurns::Stop()
{
    const std::lock_guard<std::mutex> lock(guard_);
    stopped_ = true;
    changed_.notify_all();
}
