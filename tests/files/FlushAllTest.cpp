// The batch flush on POSIX systems: every file flushed once, the flushes
// waiting together, and each failure told with the reason its own flush got.
#include "FileSystem.h"
#include "SystemReason.h"
#include "Together.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A temporary whose flush fails with `code` (0: it succeeds). The first
// one's flush waits until another flush has begun: so the batch finishes
// only when its flushes run at the same time.
class FakeTemporary : public file_system::Temporary {
public:
    // Keeps a reference to the counter shared by the whole batch, so that counter must outlive
    // each temporary built on it.
    FakeTemporary(int code, std::atomic<int>& begun, bool waitsForAnother)
        : code_(code), begun_(begun), waitsForAnother_(waitsForAnother)
    {
    }
    std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) override { return std::ptrdiff_t(bytes.size()); }
    bool Close() override { return true; }
    bool Flush() override
    {
        ++flushes;
        // Counted before the wait, so a waiting flush has already counted itself and begun_
        // reaches 2 as soon as one other flush starts.
        ++begun_;
        if (waitsForAnother_) {
            // The time limit turns a batch that flushes one after the other into a failed check
            // instead of a test that hangs.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (begun_ < 2 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            sawAnother = begun_ >= 2;
        }
        // Set last, because the clock reads and yields above may change errno. Since errno belongs
        // to the thread, the reason has to be taken on the thread that ran this flush, before
        // another call overwrites it.
        errno = code_;
        return code_ == 0;
    }
    std::uint64_t Volume() const override { return 1; }
    Replaced Replace(bool) override { return Replaced::Done; }

    std::atomic<int> flushes {0};
    bool sawAnother = false;

private:
    int code_;
    std::atomic<int>& begun_;
    bool waitsForAnother_;
};

TEST(FlushAll, FlushesEachFileOnceTogetherAndTellsEachFailureWithItsOwnReason)
{
    // More files than flushes that wait at once, with failures of two kinds.
    const auto codeOf = [](std::size_t i) { return i % 7 == 3 ? EIO : i % 11 == 5 ? ENOSPC : 0; };
    // Declared before the temporaries that refer to it, so it is destroyed after them.
    std::atomic<int> begun {0};
    std::vector<std::unique_ptr<FakeTemporary>> owned;
    std::vector<file_system::Temporary*> files;
    for (std::size_t i = 0; i < 300; ++i) {
        // Only index 0 waits for another flush; the other 299 return at once.
        owned.push_back(std::make_unique<FakeTemporary>(codeOf(i), begun, i == 0));
        files.push_back(owned.back().get());
    }
    std::mutex guard;
    std::map<std::size_t, std::string> told;
    file_system::FlushAll(files, [&](std::size_t i) {
        std::string reason = SystemReason();
        // The callback may run on several threads at once, and the map needs the lock. The reason
        // is fetched before locking, so that nothing done for the lock can disturb errno first.
        const std::lock_guard<std::mutex> lock(guard);
        // A second report for the same index makes emplace return false. Comparing the maps at the
        // end would not show it, since the map keeps one entry per index.
        EXPECT_TRUE(told.emplace(i, std::move(reason)).second) << "told twice: " << i;
    });
    // Index 3 expects EIO (3 % 7 is 3) and index 5 expects ENOSPC (5 % 11 is 5). Index 38 meets
    // both conditions and gets EIO, which codeOf tests first.
    std::map<std::size_t, std::string> expected;
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(owned[i]->flushes, 1) << i;
        if (codeOf(i) != 0)
            expected.emplace(i, std::strerror(codeOf(i)));
    }
    // Fails on a missing report, on one for a file whose flush succeeded, and on a reason that
    // belongs to another file.
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(owned[0]->sawAnother) << "the flushes ran one after the other";
}

TEST(FlushAll, NoFilesIsNothingToDo)
{
    bool told = false;
    file_system::FlushAll({}, [&](std::size_t) { told = true; });
    EXPECT_FALSE(told);
}

TEST(RunTogether, RunsEveryIndexOnceForAnyCountAndThreads)
{
    // Covers no work at all, fewer indices than threads (2 with 64), and far more (1000 with 3).
    for (const std::size_t count : {0, 1, 2, 1000})
        for (const std::size_t threads : {1, 3, 64}) {
            std::vector<std::atomic<int>> runs(count);
            file_system::RunTogether(count, threads, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[i], 1) << "count " << count << ", threads " << threads << ", index " << i;
        }
}

TEST(RunTogether, WhatOneThrowsComesBackOnceAllHaveStopped)
{
    std::atomic<int> running {0};
    std::atomic<int> ran {0};
    // The throw comes after running has gone down again, so a value other than 0 afterwards means
    // a call was still under way, not that index 5 left early.
    const auto each = [&](std::size_t i) {
        ++running;
        ++ran;
        --running;
        if (i == 5)
            throw std::runtime_error("five");
    };
    try {
        file_system::RunTogether(100, 8, each);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "five");
    }
    EXPECT_EQ(running, 0);
    // Indices 0 to 5 are expected to have run; how many of the remaining 94 still do is left open.
    EXPECT_GE(ran, 6);
}

} // namespace
