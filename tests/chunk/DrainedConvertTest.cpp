// A conversion handed out a piece at a time (ChunkDrain) writes exactly what
// the whole conversion writes, whatever the room each piece has: every
// layout to every other, runs of singles and strings longer than a room;
// a drain that throws stops it, and a chunk that does not read is not
// finished. The same with an input still coming in (ChunkSource): the same
// bytes, whatever the steps it comes in by, and never a byte read before
// it is in.

#include "LayoutChunkBuilder.h"
#include "LayoutTrees.h"

#include "ChunkCursor.h"
#include "ConvertChunk.h"
#include "Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gives rooms of `room` bytes and keeps every byte handed to it.
class KeepingDrain : public ChunkDrain {
public:
    explicit KeepingDrain(std::size_t room, std::size_t throwAfter = SIZE_MAX)
        : room_(room, 0), throwAfter_(throwAfter)
    {
    }

    std::span<std::uint8_t> Drain(std::span<const std::uint8_t> filled) override
    {
        take(filled);
        if (++drains_ > throwAfter_)
            throw std::runtime_error("drain failed");
        return room_;
    }
    void Finish(std::span<const std::uint8_t> filled) override
    {
        take(filled);
        finished_ = true;
    }

    std::vector<std::uint8_t> bytes;
    [[nodiscard]] bool Finished() const { return finished_; }

private:
    void take(std::span<const std::uint8_t> filled)
    {
        EXPECT_LE(filled.size(), room_.size());
        if (!filled.empty()) {
            EXPECT_EQ(filled.data(), room_.data()) << "bytes not in the room given";
        }
        bytes.insert(bytes.end(), filled.begin(), filled.end());
    }

    std::vector<std::uint8_t> room_;
    std::size_t throwAfter_;
    std::size_t drains_ = 0;
    bool finished_ = false;
};

// An input that comes in `step` bytes at a time, or as far as asked: the
// bytes not in yet are 0xA5 until they are, so that a read of one shows in
// the output or as a failure. Throws once asked for more than `failPast`.
class TricklingSource : public ChunkSource {
public:
    TricklingSource(const std::vector<std::uint8_t>& chunk, std::size_t step, std::size_t failPast = SIZE_MAX)
        : chunk_(chunk), shown(chunk.size(), 0xA5), step_(step), failPast_(failPast)
    {
    }

    std::size_t Ready(std::size_t count) override
    {
        EXPECT_LE(count, chunk_.size()) << "asked past the input's end";
        if (count > failPast_)
            throw std::runtime_error("read failed");
        const std::size_t upTo = std::min(chunk_.size(), std::max(count, in_ + step_));
        std::copy(chunk_.begin() + std::ptrdiff_t(in_), chunk_.begin() + std::ptrdiff_t(upTo),
                  shown.begin() + std::ptrdiff_t(in_));
        in_ = std::max(in_, upTo);
        return in_;
    }

private:
    const std::vector<std::uint8_t>& chunk_;

public:
    std::vector<std::uint8_t> shown; // what the conversion is given

private:
    std::size_t step_;
    std::size_t failPast_;
    std::size_t in_ = 0;
};

std::vector<std::uint8_t> bytesOf(const ByteBuffer& buffer)
{
    return {buffer.begin(), buffer.end()};
}

// The rooms a drain gives: the least, sizes about a field's, and one larger than most chunks here.
constexpr std::size_t Rooms[] = {ChunkDrain::MinRoom, ChunkDrain::MinRoom + 1, 97, 1000, 1 << 16};

TEST(DrainedConvert, EveryLayoutToEveryOtherGivesTheWholeConversionsBytes)
{
    for (const std::uint8_t version : lc::Versions) {
        const std::vector<Layout> layouts = lc::AllLayouts(version);
        std::vector<std::vector<std::uint8_t>> chunks;
        for (const Layout& l : layouts)
            chunks.push_back(lc::Builder(l).Build(lc::RichTree(version)));
        for (std::size_t a = 0; a < layouts.size(); ++a) {
            for (std::size_t b = 0; b < layouts.size(); ++b) {
                const ConvertedLayout whole = ConvertChunk(chunks[a], layouts[b]);
                for (const std::size_t room : Rooms) {
                    KeepingDrain drain(room);
                    const ConvertedLayout drained = ConvertChunk(chunks[a], layouts[b], {}, drain);
                    const std::string what = lc::LayoutName(layouts[a]) + " -> " + lc::LayoutName(layouts[b]) +
                                             ", room " + std::to_string(room);
                    ASSERT_EQ(drain.bytes, bytesOf(whole.bytes)) << what;
                    EXPECT_TRUE(drain.Finished()) << what;
                    EXPECT_TRUE(drained.bytes.empty()) << what;
                    EXPECT_EQ(drained.unchanged, whole.unchanged) << what;
                    EXPECT_EQ(drained.input.functions, whole.input.functions) << what;
                    EXPECT_EQ(drained.input.floatConstants, whole.input.floatConstants) << what;
                }
            }
        }
    }
}

// A run of singles widened in the tight loop, a string many rooms long, a
// '#' line and bytes after the main function.
std::vector<std::uint8_t> longRunsChunk(const Layout& layout)
{
    lc::Function main{.source = "@runs.lua"};
    main.constants.assign(1100, lc::Float{0});
    for (std::size_t i = 0; i < main.constants.size(); ++i)
        main.constants[i] = lc::Float{i < 1000 ? double(i) * 0.25 : -double(i) * 0.5};
    main.constants[1000] = lc::Str{std::string(5000, 'S'), false};
    std::vector<std::uint8_t> chunk = lc::Builder(layout).Build(main);
    const std::string line = "#!/usr/bin/lua\n";
    chunk.insert(chunk.begin(), line.begin(), line.end());
    chunk.insert(chunk.end(), {1, 2, 3});
    return chunk;
}

TEST(DrainedConvert, LongRunsAcrossRoomsGiveTheWholeConversionsBytes)
{
    for (const Layout& from : lc::AllLayouts(0x51)) {
        const std::vector<std::uint8_t> chunk = longRunsChunk(from);
        for (const Layout& to : lc::AllLayouts(0x51)) {
            const ConvertedLayout whole = ConvertChunk(chunk, to);
            for (const std::size_t room : Rooms) {
                KeepingDrain drain(room);
                (void)ConvertChunk(chunk, to, {}, drain);
                ASSERT_EQ(drain.bytes, bytesOf(whole.bytes))
                    << lc::LayoutName(from) << " -> " << lc::LayoutName(to) << ", room " << room;
            }
        }
    }
}

// RichTree with copies of itself nested in it, past StartBytes.
std::vector<std::uint8_t> largeTree(const Layout& layout, std::uint8_t version)
{
    lc::Function main = lc::RichTree(version);
    const lc::Function nested = main;
    std::vector<std::uint8_t> chunk = lc::Builder(layout).Build(main);
    while (chunk.size() < StartBytes + StartBytes / 2) {
        main.nested.insert(main.nested.end(), 16, nested);
        chunk = lc::Builder(layout).Build(main);
    }
    return chunk;
}

TEST(DrainedConvert, InputComingInGivesTheWholeConversionsBytes)
{
    for (const std::uint8_t version : lc::Versions) {
        const std::vector<Layout> layouts = lc::AllLayouts(version);
        for (const Layout& from : layouts) {
            // Larger than the start that is waited for whole (StartBytes).
            std::vector<std::vector<std::uint8_t>> chunks = {largeTree(from, version)};
            if (version == 0x51)
                chunks.push_back(longRunsChunk(from)); // its '#' line: the whole input waited for first
            for (const std::vector<std::uint8_t>& chunk : chunks) {
                for (const Layout& to : layouts) {
                    const ConvertedLayout whole = ConvertChunk(chunk, to);
                    for (const std::size_t step : {std::size_t{1}, std::size_t{4093}}) {
                        TricklingSource source(chunk, step);
                        KeepingDrain drain(ChunkDrain::MinRoom + 1);
                        const ConvertedLayout drained = ConvertChunk(source.shown, to, {}, drain, &source);
                        const std::string what = lc::LayoutName(from) + " -> " + lc::LayoutName(to) +
                                                 ", " + std::to_string(chunk.size()) + " bytes in steps of " +
                                                 std::to_string(step);
                        ASSERT_EQ(drain.bytes, bytesOf(whole.bytes)) << what;
                        EXPECT_TRUE(drain.Finished()) << what;
                        EXPECT_EQ(drained.unchanged, whole.unchanged) << what;
                        EXPECT_EQ(drained.input.trailingBytes, whole.input.trailingBytes) << what;
                    }
                }
            }
        }
    }
}

TEST(DrainedConvert, WhatTheSourceThrowsStopsTheConversion)
{
    const Layout from = lc::AllLayouts(0x51).front();
    const std::vector<std::uint8_t> chunk = longRunsChunk(from);
    Layout to = from;
    to.numberSize = to.numberSize == 4 ? 8 : 4;
    TricklingSource source(chunk, 100, chunk.size() / 2);
    KeepingDrain drain(ChunkDrain::MinRoom);
    EXPECT_THROW((void)ConvertChunk(source.shown, to, {}, drain, &source), std::runtime_error);
    EXPECT_FALSE(drain.Finished());
}

TEST(DrainedConvert, WhatTheDrainThrowsStopsTheConversion)
{
    const Layout from = lc::AllLayouts(0x51).front();
    const std::vector<std::uint8_t> chunk = longRunsChunk(from);
    Layout to = from;
    to.numberSize = to.numberSize == 4 ? 8 : 4;
    KeepingDrain drain(ChunkDrain::MinRoom, 3); // the first room, two pieces, then the throw
    EXPECT_THROW((void)ConvertChunk(chunk, to, {}, drain), std::runtime_error);
    EXPECT_FALSE(drain.Finished());
    EXPECT_GT(drain.bytes.size(), 2 * ChunkDrain::MinRoom - 16);
    EXPECT_LE(drain.bytes.size(), 3 * ChunkDrain::MinRoom);
}

TEST(DrainedConvert, ChunkCutShortFailsUnfinished)
{
    const Layout from = lc::AllLayouts(0x51).front();
    std::vector<std::uint8_t> chunk = longRunsChunk(from);
    Layout to = from;
    to.numberSize = to.numberSize == 4 ? 8 : 4;
    chunk.resize(chunk.size() / 2);
    KeepingDrain drain(ChunkDrain::MinRoom);
    try {
        (void)ConvertChunk(chunk, to, {}, drain);
        FAIL() << "a chunk cut in half converted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::Chunk) << error.Describe();
    }
    EXPECT_FALSE(drain.Finished());
    EXPECT_FALSE(drain.bytes.empty()) << "the pieces before the cut are handed as they fill";
}

} // namespace
