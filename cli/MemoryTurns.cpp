/*
 * Admits files to a shared memory budget strictly by index. A caller sleeps on its own condition
 * variable until the turn counter reaches its index and its bytes fit; taking, passing and giving
 * back then wake whoever's turn it is. One mutex guards all of this state.
 */
#include "MemoryTurns.h"

#include <algorithm>

void MemoryTurns::wait(std::unique_lock<std::mutex>& lock, std::size_t index, std::uint64_t bytes)
{
    const auto ready = [&] {
        // With a limit of 100 and 80 in flight, 30 bytes wait; with nothing in flight even 150 are
        // let in.
        return stopped_ || (turn_ == index && (inFlight_ == 0 || inFlight_ + bytes <= limit_));
    };
    if (ready())
        return;
    // Lives on this stack frame, so its pointer must leave the list before the function returns.
    Waiter self {index, {}};
    waiting_.push_back(&self);
    self.wake.wait(lock, ready);
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &self));
}

void MemoryTurns::wakeTheTurn()
{
    for (Waiter* waiter : waiting_)
        if (waiter->index == turn_)
            waiter->wake.notify_one();
}

void MemoryTurns::Take(std::size_t index, std::uint64_t bytes)
{
    std::unique_lock<std::mutex> lock(guard_);
    wait(lock, index, bytes);
    // Tested before the budget is touched, so a stopped Take leaves nothing to give back.
    if (stopped_)
        throw Stopped {};
    inFlight_ += bytes;
    ++turn_;
    wakeTheTurn();
}

void MemoryTurns::Pass(std::size_t index)
{
    std::unique_lock<std::mutex> lock(guard_);
    wait(lock, index, 0);
    ++turn_;
    wakeTheTurn();
}

void MemoryTurns::Give(std::uint64_t bytes)
{
    const std::lock_guard<std::mutex> lock(guard_);
    inFlight_ -= bytes;
    wakeTheTurn();
}

void MemoryTurns::Stop()
{
    const std::lock_guard<std::mutex> lock(guard_);
    stopped_ = true;
    for (Waiter* waiter : waiting_)
        waiter->wake.notify_one();
}
