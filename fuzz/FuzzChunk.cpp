// Feeds arbitrary bytes to the chunk reader and its conversions. Nothing may
// crash or read out of bounds; errors must lie inside the input; and what
// the conversions write must read back as the same chunk with 8-byte numbers.
// Every version and layout goes through the reader and writer of FuzzLayout.h.

#include "FuzzLayout.h"
#include "FuzzSupport.h"

#include "CandidatePlan.h"
#include "Error.h"
#include "ReadChunk.h"
#include "WidenChunk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace {

std::optional<ChunkLayout> tryRead(std::span<const std::uint8_t> bytes)
{
    try {
        return ReadChunk(bytes);
    } catch (const Error& error) {
        FUZZ_REQUIRE(error.Offset() && *error.Offset() <= bytes.size());
        FUZZ_REQUIRE(!error.Message().empty());
        return std::nullopt;
    }
}

void checkWiden(std::span<const std::uint8_t> input, const ChunkLayout& layout)
{
    ConvertedChunk widened;
    try {
        widened = WidenChunk(input);
    } catch (const Error& error) {
        // Only wide or integer numbers are refused in a chunk that reads.
        FUZZ_REQUIRE(layout.header.numberSize == 8 || layout.header.integralNumbers);
        return;
    }
    FUZZ_REQUIRE(layout.header.numberSize == 4 && !layout.header.integralNumbers);
    const std::size_t tags = layout.numberTags.size();
    FUZZ_REQUIRE(widened.numberConstants == tags);
    const std::size_t growth = 4 * tags + (layout.header.version == 0x50 ? 4 : 0);
    FUZZ_REQUIRE(widened.bytes.size() == input.size() + growth);

    const std::optional<ChunkLayout> again = tryRead(widened.bytes);
    FUZZ_REQUIRE(again.has_value());
    FUZZ_REQUIRE(again->header.numberSize == 8);
    FUZZ_REQUIRE(again->functions == layout.functions);
    FUZZ_REQUIRE(again->numberTags.size() == tags);
    // Each constant keeps its value (its double read back in the chunk's byte order).
    const std::size_t shift = layout.header.version == 0x50 ? 4 : 0;
    for (std::size_t k = 0; k < tags; ++k) {
        FUZZ_REQUIRE(again->numberTags[k] == layout.numberTags[k] + shift + 4 * k);
        std::uint64_t single = 0, wide = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = layout.header.littleEndian ? 3 - b : b;
            single = (single << 8) | input[layout.numberTags[k] + 1 + at];
        }
        for (std::size_t b = 0; b < 8; ++b) {
            const std::size_t at = layout.header.littleEndian ? 7 - b : b;
            wide = (wide << 8) | widened.bytes[again->numberTags[k] + 1 + at];
        }
        FUZZ_REQUIRE(wide == WidenByHardware(std::uint32_t(single)));
    }
    // Its header already says 8: fixing it changes nothing.
    const ConvertedChunk fixed = FixChunkHeader(widened.bytes);
    FUZZ_REQUIRE(std::equal(fixed.bytes.begin(), fixed.bytes.end(), widened.bytes.begin(),
                            widened.bytes.end()));
}

void checkPlan(std::span<const std::uint8_t> input, const std::optional<ChunkLayout>& layout)
{
    const CandidatePlan plan = PlanCandidates(input, 0);
    const bool answered = layout && layout->header.numberSize == 4 && !layout->header.integralNumbers;
    FUZZ_REQUIRE(answered == !plan.unreadable);
    FUZZ_REQUIRE(!plan.unreadable || (plan.unreadable->Offset() && *plan.unreadable->Offset() <= input.size()));
    std::size_t yes = 0, previousEnd = 1;
    for (const PlanCandidate& c : plan.candidates) {
        FUZZ_REQUIRE(c.offset >= previousEnd && input[c.offset] == 3);
        FUZZ_REQUIRE(c.single == SingleAfter(input, c.offset));
        previousEnd = c.offset + (c.numberConstant ? 5 : 1);
        yes += c.numberConstant;
    }
    if (answered)
        FUZZ_REQUIRE(yes == layout->numberTags.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    fuzzlayout::CheckEveryVersion(input);
    const std::optional<ChunkLayout> layout = tryRead(input);
    if (layout) {
        FUZZ_REQUIRE(layout->functions >= 1);
        FUZZ_REQUIRE(std::is_sorted(layout->numberTags.begin(), layout->numberTags.end()));
        checkWiden(input, *layout);
    }
    checkPlan(input, layout);
    try {
        const ConvertedChunk fixed = FixChunkHeader(input);
        const std::optional<ChunkLayout> again = tryRead(fixed.bytes);
        FUZZ_REQUIRE(again.has_value() && again->header.numberSize == 8);
    } catch (const Error& error) {
        FUZZ_REQUIRE(error.Offset() && *error.Offset() <= size);
    }
    return 0;
}
