// The memory that a folder run's files take at once, handed out in their order.

#include "MemoryTurns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Files of these sizes taken by 8 threads at once, each in its turn, held a
// moment and given back (0: the file passes its turn, as one that failed
// before it was read): turns in order, never more than the limit in flight
// unless a file that is larger alone goes, and then nothing else.
TEST(MemoryTurns, TurnsInOrderWithinTheLimitAndLargeFilesAlone)
{
    constexpr std::uint64_t Limit = 100;
    std::vector<std::uint64_t> sizes;
    for (int i = 0; i < 300; ++i)
        sizes.push_back(i % 37 == 5 ? 250 : i % 11 == 3 ? 0 : i % 13 == 1 ? 60 : 7);
    MemoryTurns turns(Limit);
    std::mutex guard;
    std::vector<std::size_t> order;
    std::uint64_t inFlight = 0;
    std::size_t filesInFlight = 0;
    std::vector<std::string> problems;
    std::atomic<std::size_t> next {0};
    const auto work = [&] {
        for (std::size_t i = next++; i < sizes.size(); i = next++) {
            MemoryTurn turn(turns, i);
            if (sizes[i] == 0)
                continue; // passed when the turn goes
            turn.Take(sizes[i]);
            {
                const std::lock_guard<std::mutex> lock(guard);
                order.push_back(i);
                if (sizes[i] > Limit ? filesInFlight > 0 : inFlight + sizes[i] > Limit)
                    problems.push_back("file " + std::to_string(i) + " taken with " + std::to_string(inFlight) +
                                       " in flight");
                inFlight += sizes[i];
                ++filesInFlight;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50 + 37 * (i % 5)));
            const std::lock_guard<std::mutex> lock(guard);
            inFlight -= sizes[i];
            --filesInFlight;
        } // the share is given back as the turn goes
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(problems.empty()) << problems.front();
    std::sort(order.begin(), order.end());
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] != 0)
            expected.push_back(i);
    EXPECT_EQ(order, expected);
}

// Whether `take` is still waiting after a moment.
template <class Take>
bool waits(std::thread& thread, std::atomic<bool>& done, Take take)
{
    thread = std::thread([&done, take] {
        take();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return !done;
}

// One step at a time: a file waits for the turns before it, even with room;
// a large one waits until nothing is in flight; a small one after it waits
// for the large one to be done.
TEST(MemoryTurns, EachWaitsForItsTurnAndALargeFileForNothingInFlight)
{
    MemoryTurns turns(100);
    std::thread second, third, fourth;
    std::atomic<bool> secondDone {false}, thirdDone {false}, fourthDone {false};
    EXPECT_TRUE(waits(second, secondDone, [&] { turns.Take(1, 10); })) << "taken before the turn before it";
    turns.Take(0, 50);
    second.join();
    EXPECT_TRUE(waits(third, thirdDone, [&] { turns.Take(2, 150); })) << "a large file taken with 60 in flight";
    turns.Give(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(thirdDone) << "a large file taken with 10 in flight";
    EXPECT_TRUE(waits(fourth, fourthDone, [&] { turns.Take(3, 1); })) << "taken before the large file";
    turns.Give(10);
    third.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(fourthDone) << "taken beside the large file";
    turns.Give(150);
    fourth.join();
    turns.Give(1);
}

// A run that stops lets every file still waiting for its turn go.
TEST(MemoryTurns, StopReleasesEveryoneWaiting)
{
    MemoryTurns turns(10);
    turns.Take(0, 10);
    std::atomic<int> released {0};
    std::thread waiting([&] {
        try {
            turns.Take(1, 5); // no room: waits
        } catch (const MemoryTurns::Stopped&) {
            ++released;
        }
        turns.Pass(7); // not its turn: returns at once once stopped
        ++released;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(released, 0);
    turns.Stop();
    waiting.join();
    EXPECT_EQ(released, 2);
}

} // namespace
