// The conversion's runs of fields taken whole (instructions and line info of
// the other byte order, strings and a local's pcs copied in one move): every
// run length around the moves' sizes converts to what a build of the target
// writes, and a run that ends exactly at the end of the input converts while
// one byte less, or a count one more than what is left, fails where and as
// the field-by-field reader did.

#include "ErrorOf.h"
#include "LayoutChunkBuilder.h"

#include "ConvertChunk.h"
#include "Error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::uint8_t> bytesOf(const ByteBuffer& buffer)
{
    return {buffer.begin(), buffer.end()};
}

// Converts `tree` between every two layouts of `version` and compares with the builder.
void expectEveryConversion(std::uint8_t version, const lc::Function& tree)
{
    const std::vector<Layout> all = lc::AllLayouts(version);
    std::vector<std::vector<std::uint8_t>> chunks;
    for (const Layout& l : all)
        chunks.push_back(lc::Builder(l).Build(tree));
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = 0; b < all.size(); ++b)
            ASSERT_EQ(bytesOf(ConvertChunk(chunks[a], all[b]).bytes), chunks[b])
                << lc::LayoutName(all[a]) << " -> " << lc::LayoutName(all[b]);
}

TEST(CodecRuns, StringsOfEveryShortLengthConvert)
{
    for (const std::uint8_t version : {0x50, 0x51, 0x53})
        for (std::size_t length = 0; length <= 34; ++length) {
            SCOPED_TRACE(lc::VersionName(version) + ", strings of " + std::to_string(length) + " bytes");
            std::string text;
            for (std::size_t k = 0; k < length; ++k)
                text.push_back(char('a' + k % 26));
            lc::Function f{.source = text};
            f.constants = {lc::Str{text}, lc::Str{text + "!"}};
            f.locals = {{text, 1, 2}, {text, 0, 1}};
            f.upvalueNames = {text};
            expectEveryConversion(version, f);
        }
}

TEST(CodecRuns, InstructionsAndLinesOfEveryCountConvert)
{
    for (const std::uint8_t version : {0x50, 0x51, 0x52, 0x53})
        for (std::size_t count = 0; count <= 9; ++count) {
            SCOPED_TRACE(lc::VersionName(version) + ", " + std::to_string(count) + " instructions");
            lc::Function f{.hasSource = false};
            f.code.clear();
            f.lineInfo.clear();
            for (std::size_t k = 0; k < count; ++k) {
                f.code.push_back(0x01020304u * std::uint32_t(k + 1) + 0x80000000u * (k % 2));
                f.lineInfo.push_back(std::int64_t(k % 3 == 2 ? -1 - std::int64_t(k) : 1000 * std::int64_t(k)));
            }
            expectEveryConversion(version, f);
        }
}

// Spans of the other byte order are re-encoded in pieces of 16384 words.
TEST(CodecRuns, LongRunsAroundThePieceSizeConvert)
{
    for (const std::size_t count : {16383u, 16384u, 16385u, 3 * 16384u + 1}) {
        SCOPED_TRACE(std::to_string(count) + " instructions");
        lc::Function f{.hasSource = false};
        f.code.clear();
        f.lineInfo.clear();
        for (std::size_t k = 0; k < count; ++k) {
            f.code.push_back(std::uint32_t(k * 2654435761u));
            f.lineInfo.push_back(std::int64_t(k));
        }
        expectEveryConversion(0x51, f);
    }
}

// A chunk that ends with a run of fields, and where that run starts.
struct EndCase {
    const char* name;
    Layout layout;
    lc::Function tree;
    std::size_t runBytes;     // the run's bytes, at the end of the chunk
    std::size_t countBytes;   // its count or length field, right before it
    const char* countsWhat;   // the field's name in the message
    std::uint64_t count;      // the field's value
    std::uint64_t oneMore;    // a value whose run needs one byte more than there is
};

Layout layout(std::uint8_t version, Endian endian, std::uint8_t intSize, std::uint8_t sizeT,
              std::uint8_t instruction)
{
    Layout l = HostLayout(version);
    l.endian = endian;
    l.intSize = intSize;
    l.sizeTSize = sizeT;
    l.instructionSize = instruction;
    l.numberSize = 4;
    return l;
}

std::vector<EndCase> endCases()
{
    // 5.0 stores a function's code last: the chunk ends with the instructions.
    lc::Function code{.hasSource = false, .code = {1, 2, 3, 4, 5}};
    // 5.1 stores the upvalue names last: the chunk ends with a string.
    lc::Function names{.hasSource = false};
    names.upvalueNames = {"abcdefghij"};
    std::vector<EndCase> cases;
    for (const Endian endian : {Endian::Little, Endian::Big}) {
        const bool little = endian == Endian::Little;
        for (const std::uint8_t width : {4, 8}) {
            cases.push_back({little ? "Lua50InstructionsLittleEndian" : "Lua50InstructionsBigEndian",
                             layout(0x50, endian, width, width, width), code, 5u * width, width,
                             "instruction count", 5, 6});
            cases.push_back({little ? "Lua51UpvalueNameLittleEndian" : "Lua51UpvalueNameBigEndian",
                             layout(0x51, endian, width, width, width), names, 11, width,
                             "upvalue name length", 11, 12});
        }
    }
    return cases;
}

// `value` as `width` bytes in `endian` order at `at`.
void put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, std::size_t width,
         Endian endian)
{
    for (std::size_t k = 0; k < width; ++k)
        bytes[at + k] = std::uint8_t(value >> (8 * (endian == Endian::Little ? k : width - 1 - k)));
}

TEST(CodecRuns, ARunEndingAtTheEndConvertsAndOneByteShortFails)
{
    for (const EndCase& c : endCases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + lc::LayoutName(c.layout));
        const std::vector<std::uint8_t> chunk = lc::Builder(c.layout).Build(c.tree);
        const std::size_t countAt = chunk.size() - c.runBytes - c.countBytes;
        for (const Layout& to : lc::AllLayouts(c.layout.version))
            ASSERT_EQ(bytesOf(ConvertChunk(chunk, to).bytes), lc::Builder(to).Build(c.tree)) << lc::LayoutName(to);

        const std::span<const std::uint8_t> short1(chunk.data(), chunk.size() - 1);
        const std::string left = " (" + std::to_string(c.runBytes - 1) + " bytes)";
        for (const Layout& to : {HostLayout(c.layout.version), c.layout}) {
            const Error cut = ErrorOf([&] { (void)ConvertChunk(short1, to); });
            EXPECT_EQ(cut.Kind(), ErrorKind::Chunk);
            EXPECT_EQ(cut.Offset(), countAt);
            EXPECT_EQ(cut.Message(), std::string(c.countsWhat) + " " + std::to_string(c.count) +
                                         " is more than the rest of the file holds" + left);
        }

        std::vector<std::uint8_t> over = chunk;
        put(over, countAt, c.oneMore, c.countBytes, c.layout.endian);
        const Error tooMany = ErrorOf([&] { (void)ConvertChunk(over, HostLayout(c.layout.version)); });
        EXPECT_EQ(tooMany.Kind(), ErrorKind::Chunk);
        EXPECT_EQ(tooMany.Offset(), countAt);
        EXPECT_EQ(tooMany.Message(), std::string(c.countsWhat) + " " + std::to_string(c.oneMore) +
                                         " is more than the rest of the file holds (" +
                                         std::to_string(c.runBytes) + " bytes)");
    }
}

} // namespace
