// The flush threads: prepared ahead or started as work comes, every piece
// of work run, and a pool that ends while its threads are still starting.
#include "FlushPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace {

// Work that waits until `count` pieces run at once (or gives up after three
// seconds): it returns only if the pool runs them together.
class Rendezvous {
public:
    explicit Rendezvous(std::size_t count) : count_(count) {}
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(guard_);
        ++arrived_;
        all_.notify_all();
        if (!all_.wait_for(lock, std::chrono::seconds(3), [&] { return arrived_ >= count_; }))
            missed_ = true;
    }
    bool Missed()
    {
        const std::lock_guard<std::mutex> lock(guard_);
        return missed_;
    }

private:
    std::size_t count_;
    std::mutex guard_;
    std::condition_variable all_;
    std::size_t arrived_ = 0;
    bool missed_ = false;
};

TEST(FlushPool, RunsItsWorkTogetherWhetherPreparedOrNot)
{
    struct Case {
        const char* what;
        std::size_t prepared;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"not prepared", 0, 8},
        {"prepared for all", 8, 8},
        {"prepared for fewer", 3, 8},
        {"prepared for more than the bound", 100, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rendezvous together(c.pieces);
        std::atomic<std::size_t> done {0};
        {
            FlushPool pool(8);
            pool.Prepare(c.prepared);
            // The prepared threads started and idle: a burst of work then
            // finds some threads idle and must still get one per piece.
            std::this_thread::sleep_for(std::chrono::milliseconds(c.prepared > 0 ? 200 : 0));
            for (std::size_t i = 0; i < c.pieces; ++i)
                pool.Submit([&] {
                    together.Arrive();
                    ++done;
                });
        } // runs what is queued, then ends
        EXPECT_EQ(done.load(), c.pieces);
        EXPECT_FALSE(together.Missed());
    }
}

// Ended at once, while the threads Prepare asked for are being started:
// nothing left running or unjoined, nothing queued dropped.
TEST(FlushPool, EndsWhileItsThreadsAreStillStarting)
{
    for (const std::size_t prepared : {1, 2, 16, 64}) {
        SCOPED_TRACE(prepared);
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> done {0};
            {
                FlushPool pool(64);
                pool.Prepare(prepared);
                pool.Prepare(prepared / 2); // fewer asks for nothing more
                if (round % 2 == 1)
                    pool.Submit([&] { ++done; });
            }
            EXPECT_EQ(done.load(), round % 2);
        }
    }
}

} // namespace
