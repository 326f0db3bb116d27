// The chunk reader and the conversions on chunks built in code: every shape
// and function tree reads, widens to what a double build writes, and has its
// header fixed after a window-style widening.

#include "ChunkBuilder.h"
#include "ChunkFixtures.h"

#include "CandidatePlan.h"
#include "Error.h"
#include "ReadChunk.h"
#include "WidenChunk.h"
#include "WidenConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Copies into the vector type that ChunkBuilder returns, so both sides of an EXPECT_EQ have the
// same type.
std::vector<std::uint8_t> bytesOf(const ByteBuffer& buffer)
{
    return {buffer.begin(), buffer.end()};
}

// The window's scan over `chunk`, answering Yes exactly at `yes`.
std::vector<std::uint8_t> windowWiden(const std::vector<std::uint8_t>& chunk,
                                      const std::set<std::size_t>& yes)
{
    // Candidate offsets count in the input chunk, so `yes` can hold the builder's offsets as they
    // are, without a shift for the 4 bytes that each earlier Yes adds to the output.
    const CandidateDecision decide = [&](const Candidate& candidate) {
        return yes.contains(candidate.offset) ? TPromptAnswer::Yes : TPromptAnswer::No;
    };
    return bytesOf(WidenCandidates(ByteBuffer(chunk.begin(), chunk.end()), 0, decide));
}

// Builds each tree twice, with 4-byte and with 8-byte numbers. The second build is the expected
// output of the widening, and the tag offsets that each builder noted check the reader at both
// widths.
TEST(ChunkShapes, EveryTreeReadsAndWidensToTheDoubleBuild)
{
    for (const ChunkShape& shape : AllShapes()) {
        for (const NamedTree& tree : FunctionTrees()) {
            if (tree.luaFiveOneOnly && shape.version == 0x50)
                continue;
            SCOPED_TRACE(ShapeName(shape) + " " + tree.name);
            // The builder needs a name here because Build leaves the offsets of the number tags in
            // it, and they are compared further down.
            ChunkBuilder narrow(shape);
            const std::vector<std::uint8_t> single = narrow.Build(tree.main);
            ChunkBuilder wide(WithNumbers(shape, 8));
            const std::vector<std::uint8_t> expected = wide.Build(tree.main);

            const ChunkLayout layout = ReadChunk(single);
            EXPECT_EQ(layout.functions, tree.functions);
            EXPECT_EQ(layout.numberTags, narrow.numberTags);
            EXPECT_EQ(layout.header.littleEndian, shape.littleEndian);
            EXPECT_EQ(layout.header.numberSize, 4);

            const ConvertedChunk widened = WidenChunk(single);
            EXPECT_EQ(bytesOf(widened.bytes), expected);
            EXPECT_EQ(widened.numberConstants, narrow.numberTags.size());

            // The double chunk is checked against wide's tags and not narrow's, as each widened
            // constant moves what follows it by 4 bytes.
            const ChunkLayout reread = ReadChunk(expected);
            EXPECT_EQ(reread.numberTags, wide.numberTags);
            EXPECT_EQ(reread.functions, tree.functions);
        }
    }
}

TEST(ChunkShapes, FixHeaderAfterTheBodyWasWidened)
{
    for (const ChunkShape& shape : AllShapes()) {
        for (const NamedTree& tree : FunctionTrees()) {
            if (tree.luaFiveOneOnly && shape.version == 0x50)
                continue;
            SCOPED_TRACE(ShapeName(shape) + " " + tree.name);
            // The second argument of Build sets the width of the body's numbers apart from the
            // header, which gives the state that the window's scan leaves: 8-byte constants under
            // a header that says 4.
            const std::vector<std::uint8_t> headerSaysFour = ChunkBuilder(shape).Build(tree.main, 8);
            const std::vector<std::uint8_t> expected = ChunkBuilder(WithNumbers(shape, 8)).Build(tree.main);
            EXPECT_EQ(bytesOf(FixChunkHeader(headerSaysFour).bytes), expected);
            // A header that already says 8 is kept as it is.
            EXPECT_EQ(bytesOf(FixChunkHeader(expected).bytes), expected);
        }
    }
}

// The window's own scan, answered where the plan says y, gives the structure's
// widening; only the header differs (the window copies it).
TEST(CandidatePlanOnChunks, YesAtEveryConstantAndTheScanAgrees)
{
    for (const ChunkShape& shape : AllShapes()) {
        if (!shape.littleEndian)
            continue; // the window writes little-endian doubles
        for (const NamedTree& tree : FunctionTrees()) {
            if (tree.luaFiveOneOnly && shape.version == 0x50)
                continue;
            SCOPED_TRACE(ShapeName(shape) + " " + tree.name);
            ChunkBuilder builder(shape);
            const std::vector<std::uint8_t> chunk = builder.Build(tree.main);
            const CandidatePlan plan = PlanCandidates(chunk, 0);
            ASSERT_FALSE(plan.unreadable);
            std::set<std::size_t> yes;
            // A candidate is just a byte 3, the tag Lua gives to number constants, and it may as
            // well lie in a string or an instruction. The numberConstant flag tells the real tags
            // from such chance bytes.
            for (const PlanCandidate& c : plan.candidates) {
                EXPECT_EQ(chunk[c.offset], 3);
                if (c.numberConstant)
                    yes.insert(c.offset);
            }
            // A std::set yields its offsets in ascending order, so this also requires the
            // builder's tags to be in file order. The refusal test below needs that order when it
            // takes tags.front() as the first constant.
            EXPECT_EQ(std::vector<std::size_t>(yes.begin(), yes.end()), builder.numberTags);

            const std::vector<std::uint8_t> image = windowWiden(chunk, yes);
            const std::vector<std::uint8_t> fixed = bytesOf(FixChunkHeader(image).bytes);
            EXPECT_EQ(fixed, bytesOf(WidenChunk(chunk).bytes));
        }
    }
}

// All four bytes of the single 0x03030303 look like tags. With the real tag at t, a Yes there uses
// up t + 1 to t + 4, so the plan may not list any of those offsets.
TEST(CandidatePlanOnChunks, AYesSkipsTheBytesOfItsSingle)
{
    ChunkBuilder builder(ChunkShape{});
    const std::vector<std::uint8_t> chunk =
        builder.Build(Function{.constants = {Number{0x03030303}}, .instructions = 0});
    const std::size_t tag = builder.numberTags.front();
    const CandidatePlan plan = PlanCandidates(chunk, 0);
    for (const PlanCandidate& c : plan.candidates)
        EXPECT_FALSE(c.offset > tag && c.offset <= tag + 4) << c.offset;
    // Past the tag, the bytes inside the single become candidates of their own.
    const CandidatePlan after = PlanCandidates(chunk, std::int32_t(tag));
    // This has to be an ASSERT, as calling front() on an empty list is undefined.
    ASSERT_FALSE(after.candidates.empty());
    // The start position itself is not offered: a plan from t begins at t + 1, which is here the
    // first byte of the single.
    EXPECT_EQ(after.candidates.front().offset, tag + 1);
    EXPECT_FALSE(after.candidates.front().numberConstant);
}

// One byte 3 after a complete chunk is enough to lose the structure for the whole plan. The error
// points at the extra byte, and that byte is still listed, since candidates go by value and not by
// structure.
TEST(CandidatePlanOnChunks, UnreadableChunkIsAllNoWithTheReason)
{
    std::vector<std::uint8_t> chunk = ChunkBuilder(ChunkShape{}).Build(FunctionTrees()[2].main);
    chunk.push_back(3);
    const CandidatePlan plan = PlanCandidates(chunk, 0);
    ASSERT_TRUE(plan.unreadable);
    EXPECT_EQ(plan.unreadable->Offset(), chunk.size() - 1);
    ASSERT_FALSE(plan.candidates.empty());
    EXPECT_EQ(plan.candidates.back().offset, chunk.size() - 1);
    for (const PlanCandidate& c : plan.candidates)
        EXPECT_FALSE(c.numberConstant);
}

TEST(FixHeaderRefusal, NamesTheFirstConstantLeftSingle)
{
    const Function main = FunctionTrees()[2].main; // four functions, several constants
    for (const ChunkShape& shape : AllShapes()) {
        if (!shape.littleEndian)
            continue;
        ChunkBuilder builder(shape);
        const std::vector<std::uint8_t> chunk = builder.Build(main);
        const std::vector<std::size_t>& tags = builder.numberTags;
        // Each constant in turn is the one left single, so the refusal is tried at the first, the
        // last and every position between.
        for (std::size_t left = 0; left < tags.size(); ++left) {
            SCOPED_TRACE(ShapeName(shape) + " left single: " + std::to_string(left));
            std::set<std::size_t> yes(tags.begin(), tags.end());
            yes.erase(tags[left]);
            // With left = 2, the two constants before it are widened, so its tag lies 8 bytes
            // further on in the image than in chunk.
            const std::vector<std::uint8_t> image = windowWiden(chunk, yes);
            try {
                (void)FixChunkHeader(image);
                ADD_FAILURE() << "accepted";
            } catch (const Error& error) {
                // Offsets in the image: 4 more per earlier widened constant.
                EXPECT_EQ(error.Offset(), tags[left] + 4 * left);
                EXPECT_NE(error.Message().find("still a single"), std::string::npos) << error.Message();
            }
        }
        // Two left single: the first of them is named.
        {
            // Leaves out the first and the last tag, so the tree needs at least two number
            // constants. Nothing before the first one is widened, so its offset is the same in the
            // image as in chunk.
            std::set<std::size_t> yes(tags.begin() + 1, tags.end() - 1);
            try {
                (void)FixChunkHeader(windowWiden(chunk, yes));
                ADD_FAILURE() << "accepted";
            } catch (const Error& error) {
                EXPECT_EQ(error.Offset(), tags.front()) << ShapeName(shape);
            }
        }
        // Nothing widened at all: the first constant is named.
        try {
            (void)FixChunkHeader(chunk);
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.Offset(), tags.front());
        }
    }
}

} // namespace
