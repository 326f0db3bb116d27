// Chunks that real builds of Lua 5.0 wrote (single and double numbers; 64-bit
// Linux with 8-byte instructions, i386, 32-bit big-endian PowerPC) from
// sample50.lua: each converts to exactly each other one, as every number of
// the source is exact as a float.

#include "ConvertChunk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const Lua50Chunks[] = {
    "sample50.50-double.luac",      "sample50.50-double-le32.luac", "sample50.50-double-be32.luac",
    "sample50.50-single.luac",      "sample50.50-single-le32.luac", "sample50.50-single-be32.luac",
};

std::vector<std::uint8_t> readChunk(const char* name)
{
    std::ifstream file(std::filesystem::path(TARNWICK_LUA50_CHUNKS) / name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(Lua50RealChunks, EachConvertsToExactlyEachOther)
{
    for (const char* from : Lua50Chunks) {
        const std::vector<std::uint8_t> input = readChunk(from);
        const ChunkSummary summary = InspectChunk(input);
        EXPECT_EQ(summary.layout.version, 0x50);
        EXPECT_EQ(summary.functions, 3u) << from;
        EXPECT_EQ(summary.floatConstants, 13u) << from;
        for (const char* to : Lua50Chunks) {
            const std::vector<std::uint8_t> expected = readChunk(to);
            const ConvertedLayout converted = ConvertChunk(input, ReadLayout(expected));
            EXPECT_EQ(std::vector<std::uint8_t>(converted.bytes.begin(), converted.bytes.end()), expected)
                << from << " -> " << to;
            EXPECT_TRUE(converted.rounded.empty());
        }
    }
}

TEST(Lua50RealChunks, TheHostLayoutIsThe64BitDoubleBuilds)
{
#ifndef _WIN32
    const std::vector<std::uint8_t> host = readChunk("sample50.50-double.luac");
    EXPECT_EQ(ReadLayout(host), HostLayout(0x50));
    const ConvertedLayout converted = ConvertChunk(readChunk("sample50.50-single-be32.luac"), HostLayout(0x50));
    EXPECT_EQ(std::vector<std::uint8_t>(converted.bytes.begin(), converted.bytes.end()), host);
#endif
}

} // namespace
