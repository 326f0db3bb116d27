// Chunks that must be refused with the offset and the reason, never read
// past their end, never allocate for a count they cannot hold, never crash.

#include "ChunkBuilder.h"
#include "ChunkFixtures.h"

#include "Error.h"
#include "ReadChunk.h"
#include "WidenChunk.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The error ReadChunk throws, or none.
std::optional<Error> readError(const std::vector<std::uint8_t>& bytes)
{
    // Only Error is caught: any other exception leaves this helper and fails the test that called
    // it.
    try {
        (void)ReadChunk(bytes);
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Overwrites `width` bytes from `at` and never grows the vector, so the whole field must already
// exist. The value 1000 in four bytes becomes E8 03 00 00 when little, 00 00 03 E8 otherwise.
void putAt(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, std::size_t width,
           bool little)
{
    for (std::size_t k = 0; k < width; ++k)
        bytes[at + (little ? k : width - 1 - k)] = std::uint8_t(value >> (8 * k));
}

// Cuts each chunk at each length from 0 to one byte short. Reading, widening and the header fix
// must all throw, since a caller may enter through any of them.
TEST(BadChunks, TruncatedAtEveryLength)
{
    for (const ChunkShape& shape : AllShapes()) {
        for (const NamedTree& tree : FunctionTrees()) {
            // Such a tree holds something a 5.0 chunk cannot express, so there is no valid chunk
            // to cut.
            if (tree.luaFiveOneOnly && shape.version == 0x50)
                continue;
            const std::vector<std::uint8_t> whole = ChunkBuilder(shape).Build(tree.main);
            for (std::size_t length = 0; length < whole.size(); ++length) {
                // A copy of exactly `length` bytes, so the reader gets the cut size and not the
                // whole chunk's.
                const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
                const std::optional<Error> error = readError(cut);
                ASSERT_TRUE(error) << ShapeName(shape) << " " << tree.name << " cut at " << length;
                // Equality is allowed: a field missing altogether is reported at the end of the
                // input, one past the last byte.
                EXPECT_LE(error->Offset(), length);
                EXPECT_THROW((void)WidenChunk(cut), Error);
                EXPECT_THROW((void)FixChunkHeader(cut), Error);
            }
        }
    }
}

// One way to spoil a good chunk. `spoil` gets the builder that made the chunk, because the
// positions of counts are known only after Build has recorded them.
struct BadCase {
    const char* name;
    ChunkShape shape;
    // Spoils the chunk; returns the offset the error must name.
    std::function<std::size_t(std::vector<std::uint8_t>&, const ChunkBuilder&)> spoil;
    const char* reason; // a part of the expected reason
};

const ChunkShape Le51{};
// Counts are eight bytes and big-endian here, so the cases below can plant 64-bit values: 2^63
// reads as negative, and 2^63 - 1 is positive but would overflow if multiplied by an element size.
const ChunkShape Be51Wide{0x51, false, 8, 8, 8, 4, false};
const ChunkShape Le50{0x50, true, 4, 8, 8, 4, false};

std::vector<BadCase> badCases()
{
    // In the 5.1 rows the header takes offsets 0 to 11, so the main function's source length
    // starts at 12. In 5.0 the test number starts at 14. Positions beyond the header come from the
    // builder, and a constant's type byte follows its four-byte count.
    return {
        {"NotAChunk", Le51, [](auto& b, auto&) { b[1] = 'X'; return 0; }, "not a Lua chunk"},
        {"Version52", Le51, [](auto& b, auto&) { b[4] = 0x52; return 4; }, "version 0x52"},
        {"Format1", Le51, [](auto& b, auto&) { b[5] = 1; return 5; }, "format"},
        {"Endianness2", Le51, [](auto& b, auto&) { b[6] = 2; return 6; }, "endianness"},
        {"IntSize2", Le51, [](auto& b, auto&) { b[7] = 2; return 7; }, "size of int is 2"},
        {"SizeTSize16", Le51, [](auto& b, auto&) { b[8] = 16; return 8; }, "size of size_t is 16"},
        {"NumberSize2", Le51, [](auto& b, auto&) { b[10] = 2; return 10; }, "size of lua_Number"},
        {"IntegralFlag2", Le51, [](auto& b, auto&) { b[11] = 2; return 11; }, "integral flag"},
        {"TestNumberOfAnIntegerBuild", Le50,
         [](auto& b, auto&) { putAt(b, 14, 31415926, 4, true); return 14; }, "test number"},
        {"ConstantCountLargerThanFile", Le51,
         [](auto& b, auto& c) { putAt(b, c.constantCounts[0], 1000, 4, true); return c.constantCounts[0]; },
         "constant count 1000 is more than"},
        {"NegativeConstantCount", Le51,
         [](auto& b, auto& c) { putAt(b, c.constantCounts[0], 0xFFFFFFFF, 4, true); return c.constantCounts[0]; },
         "negative constant count -1"},
        {"NegativeEightByteCount", Be51Wide,
         [](auto& b, auto& c) { putAt(b, c.functionCounts[0], 1ull << 63, 8, false); return c.functionCounts[0]; },
         "negative function count"},
        {"OverflowingFunctionCount", Be51Wide,
         [](auto& b, auto& c) { putAt(b, c.functionCounts[0], (1ull << 63) - 1, 8, false); return c.functionCounts[0]; },
         "function count 9223372036854775807 is more than"},
        {"SourceLengthLargerThanFile", Be51Wide,
         [](auto& b, auto&) { putAt(b, 12, ~0ull, 8, false); return 12; }, "source length"},
        {"TrailingByte", Le51, [](auto& b, auto&) { b.push_back(0); return b.size() - 1; },
         "1 bytes after the main function"},
        {"BooleanInLua50", Le50,
         [](auto& b, auto& c) { std::size_t at = c.constantCounts[0] + 4; b[at] = 1; return at; },
         "boolean constant in a Lua 5.0 chunk"},
    };
}

TEST(BadChunks, RefusedWithOffsetAndReason)
{
    // The first constant is nil because BooleanInLua50 turns its tag into a boolean's. The source,
    // the constants and the nested function give the length and count cases something real to
    // spoil.
    const Function main{.source = "@bad.lua",
                        .constants = {Nil{}, Number{0x3F800000}},
                        .nested = {Function{.constants = {Number{0x40000000}}}}};
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        ChunkBuilder builder(c.shape);
        std::vector<std::uint8_t> chunk = builder.Build(main);
        // Ties the later error to the spoiling: a tree that failed by itself would otherwise pass
        // for the wrong reason.
        ASSERT_FALSE(readError(chunk)) << "the unspoilt chunk must read";
        const std::size_t offset = c.spoil(chunk, builder);
        const std::optional<Error> error = readError(chunk);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Offset(), offset);
        EXPECT_NE(error->Message().find(c.reason), std::string::npos) << error->Message();
        // Widening must read the chunk as strictly as ReadChunk does, rather than return a partly
        // converted result.
        EXPECT_THROW((void)WidenChunk(chunk), Error);
    }
}

// Every value of the type byte of a nil constant: only the known types read.
TEST(BadChunks, EveryConstantTypeByte)
{
    for (std::uint8_t version : {0x50, 0x51}) {
        ChunkShape shape = Le51;
        shape.version = version;
        ChunkBuilder builder(shape);
        // A nil is its tag alone, so five more tags follow the patched one and the reader does not
        // run out of input before judging the type.
        const std::vector<std::uint8_t> good =
            builder.Build(Function{.constants = {Nil{}, Nil{}, Nil{}, Nil{}, Nil{}, Nil{}}});
        const std::size_t at = builder.constantCounts[0] + 4;
        for (int type = 0; type < 256; ++type) {
            // Type 0 is the nil already there, and it reads. Type 1 in a 5.0 chunk has a message
            // of its own, checked by BooleanInLua50.
            if (type == 0 || type == 1 || type == 3 || type == 4)
                continue; // they take bytes of their own after the tag
            std::vector<std::uint8_t> chunk = good;
            chunk[at] = std::uint8_t(type);
            const std::optional<Error> error = readError(chunk);
            ASSERT_TRUE(error) << type;
            EXPECT_EQ(error->Offset(), at);
            EXPECT_EQ(error->Message(), "unknown constant type " + std::to_string(type));
        }
    }
}

// A 5.1 chain of functions, each holding the next, `depth` in all; built
// without recursion, so that the builder itself survives any depth.
std::vector<std::uint8_t> nestedChain(std::size_t depth)
{
    // The whole 5.1 header: signature, version 0x51, format 0, little-endian flag, four sizes of 4
    // and a clear integral flag. The int4 helper must write the same byte order and width.
    std::vector<std::uint8_t> bytes = {0x1B, 0x4C, 0x75, 0x61, 0x51, 0, 1, 4, 4, 4, 4, 0};
    const auto int4 = [&](std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(std::uint8_t(v >> (8 * k)));
    };
    // A nested function sits in the middle of its parent. This loop writes what precedes it,
    // outermost level first; the next loop writes what follows it, once all levels are open.
    for (std::size_t level = 0; level < depth; ++level) {
        int4(0); // no source
        int4(0);
        int4(0);
        bytes.insert(bytes.end(), {0, 0, 0, 2});
        int4(0); // code
        int4(0); // constants
        // One nested function at each level but the innermost: depth 3 writes 1, 1, 0.
        int4(level + 1 < depth ? 1 : 0);
    }
    // The three empty debug lists that close each function; being all zeros, they need no order
    // among the levels.
    for (std::size_t level = 0; level < depth; ++level) {
        int4(0);
        int4(0);
        int4(0);
    }
    return bytes;
}

TEST(BadChunks, NestingDepth)
{
    // The limit itself must read and one level more must fail. A depth of 100000 shows that the
    // reader stops at the limit instead of recursing to the end of the chain.
    const ChunkLayout deepest = ReadChunk(nestedChain(MaxFunctionNesting));
    EXPECT_EQ(deepest.functions, MaxFunctionNesting);
    for (std::size_t depth : {MaxFunctionNesting + 1, std::size_t{100000}}) {
        const std::optional<Error> error = readError(nestedChain(depth));
        ASSERT_TRUE(error) << depth;
        EXPECT_NE(error->Message().find("nested deeper than 200"), std::string::npos);
    }
}

TEST(BadChunks, WidenRefusesWideAndIntegerNumbers)
{
    const Function main{.constants = {Number{0x3F800000}}};
    ChunkShape wide = Le51;
    wide.numberSize = 8;
    const std::vector<std::uint8_t> doubles = ChunkBuilder(wide).Build(main);
    try {
        (void)WidenChunk(doubles);
        // Reached only when WidenChunk returns; without it, an accepted chunk would pass
        // unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        // Byte 10 is the header's size of lua_Number, the field that makes the chunk unfit for
        // widening.
        EXPECT_EQ(error.Offset(), 10u);
        EXPECT_EQ(error.Message(), "numbers are already 8 bytes");
    }
    ChunkShape integral = Le51;
    integral.integral = true;
    const std::vector<std::uint8_t> integers = ChunkBuilder(integral).Build(main);
    // An integer build is a well-formed chunk and its constant is found. The refusals below come
    // from the conversions, whose float-to-double step has no meaning for integers.
    EXPECT_EQ(ReadChunk(integers).numberTags.size(), 1u);
    EXPECT_THROW((void)WidenChunk(integers), Error);
    EXPECT_THROW((void)FixChunkHeader(integers), Error);
}

} // namespace
