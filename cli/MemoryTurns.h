#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The memory that the files converted at once may take, handed out in the
// files' order: each file in its turn takes its share once there is room, or
// once nothing else is in flight (a large file then goes alone), and gives it
// back when done. In order, so that a large file is never passed over by the
// small ones after it; a file that takes nothing passes its turn.
class MemoryTurns {
public:
    explicit MemoryTurns(std::uint64_t limit) : limit_(limit) {}

    // Waits for file `index`'s turn (every file before it has taken or
    // passed) and for room for `bytes`, and takes them.
    void Take(std::size_t index, std::uint64_t bytes);
    // Waits for file `index`'s turn and passes it.
    void Pass(std::size_t index);
    // Gives back `bytes` taken.
    void Give(std::uint64_t bytes);
    // From now on no one waits: Take throws Stopped, Pass returns.
    void Stop();

    struct Stopped {};

private:
    // A file waiting, woken only when it is its turn: no file is woken for
    // another's.
    struct Waiter {
        std::size_t index;
        std::condition_variable wake;
    };
    void wait(std::unique_lock<std::mutex>& lock, std::size_t index, std::uint64_t bytes);
    void wakeTheTurn();

    std::uint64_t limit_;
    std::mutex guard_;
    std::vector<Waiter*> waiting_;
    std::size_t turn_ = 0;
    std::uint64_t inFlight_ = 0;
    bool stopped_ = false;
};

// Memory taken from MemoryTurns, given back when this goes.
class MemoryShare {
public:
    MemoryShare() = default;
    MemoryShare(MemoryTurns& turns, std::uint64_t bytes) : turns_(&turns), bytes_(bytes) {}
    MemoryShare(MemoryShare&& other) noexcept : turns_(other.turns_), bytes_(other.bytes_) { other.turns_ = nullptr; }
    MemoryShare& operator=(MemoryShare&& other) noexcept
    {
        if (this != &other) {
            release();
            turns_ = other.turns_;
            bytes_ = other.bytes_;
            other.turns_ = nullptr;
        }
        return *this;
    }
    MemoryShare(const MemoryShare&) = delete;
    MemoryShare& operator=(const MemoryShare&) = delete;
    ~MemoryShare() { release(); }

private:
    void release()
    {
        if (turns_ != nullptr)
            turns_->Give(bytes_);
        turns_ = nullptr;
    }
    MemoryTurns* turns_ = nullptr;
    std::uint64_t bytes_ = 0;
};

// One file's turn: taken with Take, or passed when this goes untaken.
class MemoryTurn {
public:
    MemoryTurn(MemoryTurns& turns, std::size_t index) : turns_(turns), index_(index) {}
    MemoryTurn(const MemoryTurn&) = delete;
    MemoryTurn& operator=(const MemoryTurn&) = delete;
    ~MemoryTurn()
    {
        if (!taken_)
            turns_.Pass(index_);
    }

    void Take(std::uint64_t bytes)
    {
        turns_.Take(index_, bytes);
        taken_ = true;
        share_ = MemoryShare(turns_, bytes);
    }
    // The share taken, to be given back later than this turn ends.
    [[nodiscard]] MemoryShare Keep() { return std::move(share_); }

private:
    MemoryTurns& turns_;
    std::size_t index_;
    bool taken_ = false;
    MemoryShare share_;
};
