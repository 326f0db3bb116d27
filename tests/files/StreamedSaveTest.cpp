// The streamed save: the bytes that a ChunkSink hands it a piece at a time
// make exactly the file that the whole output would, whatever their size
// against a piece's; a save dropped mid-way (a conversion that failed)
// leaves no temporary file and the target its old bytes; a write that fails
// is told with the system's reason, and leaves nothing either.
#include "Bytes.h"
#include "ChunkCursor.h"
#include "Error.h"
#include "ScopedFileSizeLimit.h"
#include "StreamedSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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
        path_ = fs::temp_directory_path() / ("tw-streamed-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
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

TEST(StreamedSave, WhatIsNoFileToReplaceIsLeftToTheWholeSave)
{
    const Folder folder;
    EXPECT_EQ(StreamedSave::Begin("/dev/null"), nullptr) << "a device";
    EXPECT_EQ(StreamedSave::Begin(folder / ""), nullptr) << "a folder";
    EXPECT_EQ(StreamedSave::Begin(folder / "missing/out.lub"), nullptr) << "no folder to make it in";
    EXPECT_TRUE(folder.Entries().empty());
}

} // namespace
