#include "BuildPrompt.h"
#include "ByteBuffer.h"
#include "Bytes.h"
#include "NumberTag.h"
#include "ScanCandidates.h"
#include "ScriptedAsk.h"
#include "TPromptAnswer.h"
#include "WidenConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr auto Yes = TPromptAnswer::Yes;
constexpr auto No = TPromptAnswer::No;
constexpr auto Cancel = TPromptAnswer::Cancel;

struct ScanCase {
    const char* name;
    const char* input;
    std::int32_t threshold;
    std::vector<TPromptAnswer> answers;
    const char* image;
    std::vector<std::size_t> promptOffsets; // input offsets the prompts must show
};

// A failing row is reported by its name and input, not as raw bytes.
void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name << " (input \"" << c.input << "\", threshold " << c.threshold << ")";
}

ByteBuffer buffered(const Bytes& bytes) { return ByteBuffer(bytes.begin(), bytes.end()); }

// Room for the image of any n-byte input: n + 4 per full Yes (at most n / 5
// of them), plus 8 for a Yes on a tag among the last four bytes.
std::size_t roomForEveryYes(std::size_t n) { return n + 4 * (n / 5) + 8; }

// The candidates the scan hands to its decision, answered from `answers`.
std::vector<Candidate> candidatesDecided(const Bytes& input, std::int32_t threshold,
                                         const std::vector<TPromptAnswer>& answers)
{
    std::vector<Candidate> seen;
    ScanCandidates(input, threshold, [&](const Candidate& candidate) {
        seen.push_back(candidate);
        return seen.size() <= answers.size() ? answers[seen.size() - 1] : Cancel;
    });
    return seen;
}

const ScanCase scanCases[] = {
    {"ExampleYes", "41 03 00 00 C0 3F 42", 0, {Yes}, "41 03 00 00 00 00 00 00 F8 3F 42", {1}},
    {"ExampleNo", "41 03 00 00 C0 3F 42", 0, {No}, "41 03 00 00 C0 3F 42", {1}},
    {"ExampleCancel", "41 03 00 00 C0 3F 42", 0, {Cancel}, "41 03 00 00 C0 3F 42", {1}},
    {"EmptyInput", "", 0, {}, "", {}},
    {"EmptyInputNegativeThreshold", "", -1, {}, "", {}},
    {"ThresholdZeroSkipsOffsetZero", "03 00 00 C0 3F", 0, {}, "03 00 00 C0 3F", {}},
    {"NegativeThresholdTakesOffsetZero", "03 00 00 C0 3F", -1, {Yes},
     "03 00 00 00 00 00 00 F8 3F", {0}},
    {"MinimumThreshold", "03 00 00 C0 3F", INT_MIN, {No}, "03 00 00 C0 3F", {0}},
    {"ThresholdAtLastOffset", "03 03 03 03", 3, {}, "03 03 03 03", {}},
    {"ThresholdBeyondInput", "03 03 03 03", 100, {}, "03 03 03 03", {}},
    {"MaximumThreshold", "03 03 03 03", INT_MAX, {}, "03 03 03 03", {}},
    {"ThresholdLeavesLastByte", "03 03 03 03", 2, {No}, "03 03 03 03", {3}},
    {"NoOnEveryPrompt", "03 03 03 03 03 03", -1, {No, No, No, No, No, No},
     "03 03 03 03 03 03", {0, 1, 2, 3, 4, 5}},
    {"CancelOnFirstCopiesRest", "03 03 03 03 03 03 41", -1, {Cancel}, "03 03 03 03 03 03 41", {0}},
    {"CancelAfterYes", "03 00 00 80 3F 03 00 00 00 40 03 41", -1, {Yes, Cancel},
     "03 00 00 00 00 00 00 F0 3F 03 00 00 00 40 03 41", {0, 5}},
    {"YesSkipsTagsInValue", "41 03 03 00 80 3F 42", 0, {Yes},
     "41 03 00 00 00 60 00 00 F0 3F 42", {1}},
    {"NoScansTagsInValue", "41 03 03 00 80 3F 42", 0, {No, No}, "41 03 03 00 80 3F 42", {1, 2}},
    {"NoThenYesOnTagInValue", "41 03 03 00 80 3F 42", 0, {No, Yes},
     "41 03 03 00 00 00 00 00 F0 47 40", {1, 2}},
    {"TagsFiveApartBothYes", "03 00 00 80 3F 03 00 00 00 40 FF", -1, {Yes, Yes},
     "03 00 00 00 00 00 00 F0 3F 03 00 00 00 00 00 00 00 40 FF", {0, 5}},
    {"OffsetsStayInputOffsetsAfterYes", "41 03 00 00 80 3F 41 41 03 00 00 00 40", 0, {Yes, No},
     "41 03 00 00 00 00 00 00 F0 3F 41 41 03 00 00 00 40", {1, 8}},
    {"NoTagAtAll", "00 01 02 04 FF 30", -1, {}, "00 01 02 04 FF 30", {}},
    // A tag with fewer than four bytes after it: missing bytes read as 00.
    {"TailTagAloneYes", "41 03", 0, {Yes}, "41 03 00 00 00 00 00 00 00 00", {1}},
    {"TailThreeBytesYes", "41 03 00 00 80", 0, {Yes}, "41 03 00 00 00 00 00 00 10 38", {1}},
    {"TailYesEndsScan", "41 03 03 03", 0, {Yes}, "41 03 00 00 00 00 00 18 38 37", {1}},
    {"TailNoKeepsScanning", "41 03 03 03", 0, {No, No, No}, "41 03 03 03", {1, 2, 3}},
    {"TailCancel", "41 03 03 03", 0, {Cancel}, "41 03 03 03", {1}},
    {"FourBytesAfterTagIsNotTail", "03 00 00 C0 3F", -1, {Yes}, "03 00 00 00 00 00 00 F8 3F", {0}},
};

class WidenConstantsCases : public testing::TestWithParam<ScanCase> {};

TEST_P(WidenConstantsCases, GivesImageAndPrompts)
{
    const ScanCase& c = GetParam();
    const Bytes input = hexBytes(c.input);
    ScriptedAsk ask(c.answers);
    const ByteBuffer image = WidenConstants(buffered(input), c.threshold, std::ref(ask));
    EXPECT_EQ(toHex(image), toHex(hexBytes(c.image)));
    ask.expectAllUsed();

    // When the input's block has room for the image, it is built in place,
    // and is the same.
    ByteBuffer roomy = buffered(input);
    roomy.reserve(roomForEveryYes(input.size()));
    const std::uint8_t* storage = roomy.data();
    ScriptedAsk inPlace(c.answers);
    const ByteBuffer built = WidenConstants(std::move(roomy), c.threshold, std::ref(inPlace));
    EXPECT_EQ(toHex(built), toHex(hexBytes(c.image)));
    EXPECT_EQ(built.data(), storage) << "a second block was taken";
    inPlace.expectAllUsed();

    // The scan hands each candidate's input offset and single to its decision.
    const std::vector<Candidate> decided = candidatesDecided(input, c.threshold, c.answers);
    ASSERT_EQ(decided.size(), c.promptOffsets.size());
    ASSERT_EQ(ask.prompts().size(), c.promptOffsets.size());
    for (std::size_t i = 0; i < c.promptOffsets.size(); ++i) {
        EXPECT_EQ(decided[i].offset, c.promptOffsets[i]) << "candidate " << i;
        EXPECT_EQ(decided[i].single, SingleAfterTag(input, c.promptOffsets[i])) << "candidate " << i;
        // The prompt shows that offset, and its context always the input, never the image.
        EXPECT_EQ(ask.prompts()[i], BuildPrompt(input, c.promptOffsets[i])) << "prompt " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WidenConstantsCases, testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WidenConstants, OnlyTheTagByteRaisesAPrompt)
{
    for (int v = 0; v < 256; ++v) {
        const Bytes input{0x41, std::uint8_t(v), 0x00, 0x00, 0xC0, 0x3F};
        int asked = 0;
        const ByteBuffer image =
            WidenConstants(buffered(input), 0, [&](const std::string&) { ++asked; return Yes; });
        EXPECT_EQ(asked, v == NumberTag ? 1 : 0) << "byte " << v;
        EXPECT_EQ(image.size(), v == NumberTag ? 10u : 6u) << "byte " << v;
    }
}

TEST(WidenConstants, PassesDecimalSeparatorToPrompt)
{
    const Bytes input = hexBytes("41 03 00 00 C0 3F 42");
    std::string prompt;
    (void)WidenConstants(buffered(input), 0, [&](const std::string& p) { prompt = p; return No; }, ",");
    EXPECT_EQ(prompt.substr(0, 33), "Replace 0x00000001 : 1,50000000 \r");
}

// Every input of up to 11 bytes over {03, 41}, all answers Yes: the image is
// allocated once at its exact length, within the room a Yes on every
// candidate can take, and built in the input's own block when that has room.
TEST(WidenConstants, ImageIsAllocatedOnceAtItsExactLength)
{
    const auto yes = [](const std::string&) { return Yes; };
    for (std::size_t n = 0; n <= 11; ++n) {
        for (std::uint32_t pattern = 0; pattern < (1u << n); ++pattern) {
            Bytes input;
            for (std::size_t i = 0; i < n; ++i)
                input.push_back((pattern >> i) & 1 ? NumberTag : 0x41);
            const ByteBuffer image = WidenConstants(buffered(input), -1, yes);
            ASSERT_LE(image.size(), roomForEveryYes(n)) << "input " << toHex(input);
            EXPECT_EQ(image.capacity(), image.size()) << "input " << toHex(input);

            ByteBuffer roomy = buffered(input);
            roomy.reserve(roomForEveryYes(n));
            EXPECT_EQ(toHex(WidenConstants(std::move(roomy), -1, yes)), toHex(image))
                << "input " << toHex(input);
        }
    }
}

TEST(WidenConstants, TakenInputIsTheImageWhenNothingIsWidened)
{
    ByteBuffer input = buffered(hexBytes("41 03 00 00 C0 3F 42 03 00 00 80 3F"));
    const std::uint8_t* storage = input.data();
    ScriptedAsk ask({No, Cancel});
    const ByteBuffer image = WidenConstants(std::move(input), 0, std::ref(ask));
    ask.expectAllUsed();
    EXPECT_EQ(image.data(), storage) << "the input was copied";
    EXPECT_EQ(toHex(image), "41 03 00 00 C0 3F 42 03 00 00 80 3F");
}

// Memory whose blocks hold more than asked, as huge pages do.
class SpareRoomMemory : public BufferMemory {
public:
    void* Allocate(std::size_t size) override { return HeapMemory().Allocate(size); }
    void Free(void* block, std::size_t size) noexcept override { HeapMemory().Free(block, size); }
    std::size_t Room(std::size_t size) const noexcept override { return size + 4096; }
};

// A file as Open reads it: a block of whole huge pages on Linux, whose spare
// end takes the few bytes that Yes answers add. Tags at both ends, in the
// middle and a tail tag; every other tag answered Yes, the tail tag too.
TEST(WidenConstants, LargeInputIsConvertedInItsOwnBlockWhenThatHasRoom)
{
    const std::size_t n = (std::size_t{3} << 20) + 3;
    SpareRoomMemory spareRoom;
    ByteBuffer input{BufferAllocator<std::uint8_t>(spareRoom)};
    input.reserve(BufferRoom(input, n));
    input.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        input[i] = std::uint8_t(0x41 + i % 7);
    for (std::size_t tag : {std::size_t{0}, std::size_t{9}, n / 2, n / 2 + 5, n - 1})
        input[tag] = NumberTag;
    const Bytes copy(input.begin(), input.end());
    const bool room = input.capacity() >= n + 16;

    int asked = 0;
    const auto everyOther = [&](const std::string&) { return asked++ % 2 == 0 ? Yes : No; };
    const ByteBuffer expected = WidenConstants(buffered(copy), -1, everyOther);
    asked = 0;
    const std::uint8_t* storage = input.data();
    const ByteBuffer image = WidenConstants(std::move(input), -1, everyOther);

    ASSERT_EQ(image.size(), expected.size());
    EXPECT_TRUE(image == expected);
    if (room) {
        EXPECT_EQ(image.data(), storage) << "a second block was taken";
    }
}

// An input with no room for the image: the image is a new block, from the
// memory the input came from (huge pages for a file read whole), and the
// input's block goes back to it.
TEST(WidenConstants, ImageWithoutRoomTakesTheInputsMemory)
{
    SpareRoomMemory memory;
    ByteBuffer input{BufferAllocator<std::uint8_t>(memory)};
    const Bytes bytes = hexBytes("41 03 00 00 80 3F 42");
    input.assign(bytes.begin(), bytes.end()); // capacity 7: no room for 4 more
    const ByteBuffer image = WidenConstants(std::move(input), -1, [](const std::string&) { return Yes; });
    EXPECT_EQ(toHex(image), toHex(hexBytes("41 03 00 00 00 00 00 00 F0 3F 42")));
    EXPECT_EQ(&image.get_allocator().Memory(), &memory);
}

// The inputs that grow the most for their length stay within the room bound
// used above: a lone tag, one full Yes, a full Yes and a tail tag.
TEST(WidenConstants, WorstCasesFitTheRoomForEveryYes)
{
    const auto yes = [](const std::string&) { return Yes; };
    const struct {
        const char* input;
        std::size_t size;
    } worst[] = {{"", 0}, {"03", 9}, {"03 00 00 80 3F", 9}, {"03 00 00 80 3F 03", 18}};
    for (const auto& w : worst) {
        const Bytes input = hexBytes(w.input);
        const std::size_t size = WidenConstants(buffered(input), -1, yes).size();
        EXPECT_EQ(size, w.size) << w.input;
        EXPECT_LE(size, roomForEveryYes(input.size())) << w.input;
    }
}

} // namespace
