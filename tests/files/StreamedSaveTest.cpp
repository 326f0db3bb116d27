// The streamed save: the bytes that a ChunkSink hands it a piece at a time
// make exactly the file that the whole output would, whatever their size
// against a piece's; a save dropped mid-way (a conversion that failed)
// leaves no temporary file and the target its old bytes; a write that fails
// is told with the system's reason, and leaves nothing either.
#include "Bytes.h"
#include "ChunkCursor.h"
#include "Error.h"
#include "FileSystem.h"
#include "ScopedFileSizeLimit.h"
#include "StreamedSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class Folder {
public:
    Folder()
    {
        // A parameterized test's name holds a '/': one folder, not two.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        path_ = fs::temp_directory_path() / ("tw-streamed-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }

    [[nodiscard]] std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    [[nodiscard]] std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The save as a ChunkSink's drain, as the command line hands it a conversion.
class SaveDrain : public ChunkDrain {
public:
    explicit SaveDrain(StreamedSave& save) : save_(save) {}
    std::span<std::uint8_t> Drain(std::span<const std::uint8_t> filled) override { return save_.Next(filled); }
    void Finish(std::span<const std::uint8_t> filled) override { save_.Last(filled); }

private:
    StreamedSave& save_;
};

// Puts `bytes` through `sink` as a conversion does: single bytes, 8-byte
// values and copies of several sizes in turn (`copy` the longest).
void put(ChunkSink& sink, const Bytes& bytes, std::size_t copy)
{
    std::size_t at = 0;
    for (int turn = 0; at < bytes.size(); ++turn) {
        const std::size_t left = bytes.size() - at;
        if (turn % 3 == 0) {
            sink.Byte(bytes[at++]);
        } else if (turn % 3 == 1 && left >= 8) {
            std::uint64_t value = 0;
            for (int i = 7; i >= 0; --i)
                value = value << 8 | bytes[at + std::size_t(i)];
            sink.Unsigned(value, 8);
            at += 8;
        } else {
            const std::size_t count = std::min(left, copy);
            sink.Copy(bytes.data() + at, count);
            at += count;
        }
    }
    sink.Finish();
}

constexpr std::size_t Piece = ChunkDrain::MinRoom;

struct SizeCase {
    const char* name;
    std::size_t size;  // bytes put
    std::size_t copy;  // the longest copy among them
    std::size_t piece = Piece;
    bool targetExists = false;
};

const SizeCase SizeCases[] = {
    {"Empty", 0, 13},
    {"OneByte", 1, 13},
    {"OnePieceLessOne", Piece - 1, 13},
    {"OnePiece", Piece, 13},
    {"OnePieceAndOne", Piece + 1, 13},
    {"TwoPieces", 2 * Piece, Piece},
    {"ManyPiecesAndSomeBytes", 37 * Piece + 5, 29},
    {"CopiesLongerThanAPiece", 9 * Piece + 3, 3 * Piece + 1},
    {"ReplacesAnOldFile", 5 * Piece + 7, 17, Piece, true},
    {"PiecesOfTheProgramsSize", 2 * StreamedSave::PieceBytes + 12345, 1 << 20, StreamedSave::PieceBytes, true},
};

class StreamedSaveSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(StreamedSaveSizes, TheFileHoldsEveryBytePut)
{
    const SizeCase& c = GetParam();
    const Folder folder;
    const std::string target = folder / "out.lub";
    if (c.targetExists)
        writeFile(target, pattern(300, 7));
    const Bytes bytes = pattern(c.size, 3);
    std::unique_ptr<StreamedSave> save = StreamedSave::Begin(target, c.piece);
    ASSERT_NE(save, nullptr);
    SaveDrain drain(*save);
    ChunkSink sink(drain, true);
    put(sink, bytes, c.copy);
    EXPECT_EQ(sink.Written(), bytes.size());
    save->Written();
    save->Commit();
    save.reset();
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.lub"});
}

INSTANTIATE_TEST_SUITE_P(Table, StreamedSaveSizes, testing::ValuesIn(SizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(StreamedSave, DroppedMidWayLeavesTheOldTargetAndNoTemporary)
{
    for (const bool targetExists : {true, false}) {
        const Folder folder;
        const std::string target = folder / "out.lub";
        const Bytes old = pattern(300, 7);
        if (targetExists)
            writeFile(target, old);
        {
            std::unique_ptr<StreamedSave> save = StreamedSave::Begin(target, Piece);
            ASSERT_NE(save, nullptr);
            SaveDrain drain(*save);
            ChunkSink sink(drain, true);
            const Bytes bytes = pattern(50 * Piece, 5);
            sink.Copy(bytes.data(), bytes.size()); // and then the conversion fails
        }
        EXPECT_EQ(folder.Entries(), targetExists ? std::vector<std::string>{"out.lub"} : std::vector<std::string>{});
        if (targetExists) {
            EXPECT_EQ(readFile(target), old);
        }
    }
}

TEST(StreamedSave, WriteBeyondTheFileSizeLimitIsToldWithItsReasonAndLeavesNothing)
{
    const Folder folder;
    const std::string target = folder / "out.lub";
    const Bytes old = pattern(300, 7);
    writeFile(target, old);
    std::string message, reason;
    {
        const ScopedFileSizeLimit limit(1000);
        ASSERT_TRUE(limit.ok());
        std::unique_ptr<StreamedSave> save = StreamedSave::Begin(target, Piece);
        ASSERT_NE(save, nullptr);
        SaveDrain drain(*save);
        ChunkSink sink(drain, true);
        const Bytes bytes = pattern(100 * Piece, 5);
        put(sink, bytes, 50); // every piece taken, those after the failure dropped
        try {
            save->Written();
        } catch (const Error& error) {
            message = error.Message();
            reason = error.Reason();
        }
    }
    EXPECT_EQ(message, "Stream write error in file " + target);
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.lub"});
    EXPECT_EQ(readFile(target), old);
}

// A temporary file that keeps its bytes in memory and tells how far each
// flush of what is written so far reached. A write after the first waits
// (a while at most) for a flush that holds the write before it, so that a
// save that does not flush as the file grows is seen not to; once a flush
// has failed no more come, and no write waits.
class FlushWatch : public file_system::Temporary {
public:
    explicit FlushWatch(int failingFlush) : failingFlush_(failingFlush) {}

    std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) override
    {
        std::unique_lock<std::mutex> lock(guard_);
        if (!written_.empty())
            flushed_.wait_for(lock, std::chrono::seconds(2),
                              [&] { return failed_ || (!reached_.empty() && reached_.back() == written_.size()); });
        written_.insert(written_.end(), bytes.begin(), bytes.end());
        return std::ptrdiff_t(bytes.size());
    }
    bool Close() override { return true; }
    bool Flush() override { return true; }
    bool FlushSoFar() override
    {
        const std::lock_guard<std::mutex> lock(guard_);
        reached_.push_back(written_.size());
        flushed_.notify_all();
        if (int(reached_.size()) == failingFlush_) {
            failed_ = true;
            errno = EIO;
            return false;
        }
        return true;
    }
    std::uint64_t Volume() const override { return 0; }
    Replaced Replace(bool) override { return Replaced::Done; }

    // How far each flush reached, in bytes written.
    std::vector<std::size_t> Reached()
    {
        const std::lock_guard<std::mutex> lock(guard_);
        return reached_;
    }

private:
    int failingFlush_; // 1 for the first; 0 for none
    std::mutex guard_;
    std::condition_variable flushed_;
    Bytes written_;
    std::vector<std::size_t> reached_;
    bool failed_ = false;
};

// What is written is flushed as the file grows, not only at the end; a
// flush that fails on the way is told as the write it stands for, with the
// system's reason, where a later flush of the file might not tell it.
TEST(StreamedSave, FlushesWhatIsWrittenAsItGrowsAndTellsAFailedFlush)
{
    const struct {
        const char* name;
        int failingFlush;
    } cases[] = {{"all good", 0}, {"the second flush fails", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto watch = std::make_unique<FlushWatch>(c.failingFlush);
        FlushWatch& file = *watch;
        StreamedSave save("out.lub", std::move(watch), Piece, 2);
        SaveDrain drain(save);
        ChunkSink sink(drain, true);
        put(sink, pattern(6 * Piece, 3), 50);
        std::string message, reason;
        try {
            save.Written();
        } catch (const Error& error) {
            message = error.Message();
            reason = error.Reason();
        }
        const std::vector<std::size_t> reached = file.Reached();
        if (c.failingFlush == 0) {
            EXPECT_EQ(message, "");
            // A piece is handed short when what comes next does not fit.
            EXPECT_GE(reached.size(), 5u) << "a flush after each piece but the last";
            EXPECT_TRUE(std::is_sorted(reached.begin(), reached.end()) &&
                        std::adjacent_find(reached.begin(), reached.end()) == reached.end() &&
                        !reached.empty() && reached.front() > 0)
                << "each flush holds more than the one before";
        } else {
            EXPECT_EQ(message, "Stream write error in file out.lub");
            EXPECT_EQ(reason, "Input/output error");
        }
    }
}

TEST(StreamedSave, WhatIsNoFileToReplaceIsLeftToTheWholeSave)
{
    const Folder folder;
    EXPECT_EQ(StreamedSave::Begin("/dev/null"), nullptr) << "a device";
    EXPECT_EQ(StreamedSave::Begin(folder / ""), nullptr) << "a folder";
    EXPECT_EQ(StreamedSave::Begin(folder / "missing/out.lub"), nullptr) << "no folder to make it in";
    EXPECT_TRUE(folder.Entries().empty());
}

} // namespace
