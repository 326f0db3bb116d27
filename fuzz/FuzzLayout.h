#pragma once

// The reader and writer of every Lua version under the chunk fuzzer: any
// input either fails with an Error inside it or reads; a chunk that reads
// converts to other layouts (or fails for a value that does not fit), the
// result reads back as the same chunk in the target layout, and where
// nothing rounded it converts back to the very input bytes.

#include "FuzzSupport.h"

#include "ConvertChunk.h"
#include "Error.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fuzzlayout {

inline std::optional<ChunkSummary> tryInspect(std::span<const std::uint8_t> bytes)
{
    try {
        return InspectChunk(bytes);
    } catch (const Error& error) {
        FUZZ_REQUIRE(error.Kind() == ErrorKind::Chunk);
        FUZZ_REQUIRE(error.Offset().has_value() && *error.Offset() <= bytes.size());
        FUZZ_REQUIRE(!error.Message().empty());
        return std::nullopt;
    }
}

// True when some value of `from` may not fit `to`: a narrower width, or
// numbers of another kind.
inline bool narrows(const Layout& from, const Layout& to)
{
    return to.intSize < from.intSize || to.sizeTSize < from.sizeTSize ||
           to.instructionSize < from.instructionSize || to.integerSize < from.integerSize ||
           (from.integralNumbers && to.numberSize < from.numberSize);
}

// Targets worth trying from `layout`: the host's, a 32-bit big-endian float
// game's, and `layout` with one field changed, picked by `pick`.
inline std::vector<Layout> targetsFor(const Layout& layout, std::uint8_t pick)
{
    Layout game = layout;
    game.endian = Endian::Big;
    game.intSize = game.sizeTSize = game.instructionSize = game.numberSize = game.integerSize = 4;
    Layout flipped = layout;
    switch (pick % 6) {
    case 0: flipped.endian = layout.endian == Endian::Little ? Endian::Big : Endian::Little; break;
    case 1: flipped.intSize = std::uint8_t(12 - layout.intSize); break;
    case 2: flipped.sizeTSize = std::uint8_t(12 - layout.sizeTSize); break;
    case 3: flipped.instructionSize = std::uint8_t(12 - layout.instructionSize); break;
    case 4: flipped.numberSize = std::uint8_t(12 - layout.numberSize); break;
    default: flipped.integerSize = std::uint8_t(12 - layout.integerSize); break;
    }
    Layout host = HostLayout(layout.version);
    host.integralNumbers = layout.integralNumbers;
    return {host, game, flipped};
}

inline void checkConversion(std::span<const std::uint8_t> input, const ChunkSummary& summary,
                            const Layout& target)
{
    ConvertedLayout converted;
    try {
        converted = ConvertChunk(input, target);
    } catch (const Error& error) {
        FUZZ_REQUIRE(error.Kind() == ErrorKind::Conversion);
        FUZZ_REQUIRE(narrows(summary.layout, target));
        FUZZ_REQUIRE(!error.Offset() || *error.Offset() < input.size());
        return;
    }
    FUZZ_REQUIRE(converted.input.functions == summary.functions);
    FUZZ_REQUIRE(converted.unchanged == (converted.target == summary.layout));
    if (converted.unchanged)
        FUZZ_REQUIRE(std::equal(converted.bytes.begin(), converted.bytes.end(), input.begin(), input.end()));
    for (const RoundedConstant& r : converted.rounded)
        FUZZ_REQUIRE(r.offset < input.size() && (input[r.offset] == 0x03 || input[r.offset] == 0x13));
    FUZZ_REQUIRE(converted.rounded.empty() || summary.layout.numberSize == 8);

    const std::optional<ChunkSummary> again = tryInspect(converted.bytes);
    FUZZ_REQUIRE(again.has_value());
    FUZZ_REQUIRE(again->layout == converted.target);
    FUZZ_REQUIRE(again->functions == summary.functions);
    FUZZ_REQUIRE(again->floatConstants == summary.floatConstants);
    FUZZ_REQUIRE(again->integerConstants == summary.integerConstants);
    FUZZ_REQUIRE(again->prefixBytes == summary.prefixBytes);
    FUZZ_REQUIRE(again->trailingBytes == summary.trailingBytes);
    if (!converted.rounded.empty() || converted.unchanged)
        return;
    // Nothing rounded, and what was narrowed fitted: the way back gives the
    // input, but for a 5.0 test number whose fraction (which the loader does
    // not check) was not the standard one: it is written as the standard one.
    const ConvertedLayout back = ConvertChunk(converted.bytes, summary.layout);
    FUZZ_REQUIRE(back.rounded.empty());
    std::vector<std::uint8_t> expected(input.begin(), input.end());
    if (summary.layout.version == 0x50) {
        const std::size_t at = summary.prefixBytes + 14;
        const std::size_t width = summary.layout.numberSize;
        const double test = 3.14159265358979323846E7;
        const std::uint64_t bits = width == 4 ? std::bit_cast<std::uint32_t>(float(test))
                                              : std::bit_cast<std::uint64_t>(test);
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t shift = 8 * (summary.layout.endian == Endian::Little ? k : width - 1 - k);
            expected[at + k] = std::uint8_t(bits >> shift);
        }
    }
    FUZZ_REQUIRE(std::equal(back.bytes.begin(), back.bytes.end(), expected.begin(), expected.end()));
}

inline void CheckEveryVersion(std::span<const std::uint8_t> input)
{
    const ChunkKind kind = ClassifyChunk(input);
    const std::optional<ChunkSummary> summary = tryInspect(input);
    if (!summary)
        return;
    FUZZ_REQUIRE(kind == ChunkKind::Lua);
    FUZZ_REQUIRE(summary->functions >= 1);
    FUZZ_REQUIRE(ReadLayout(input) == summary->layout);
    const std::uint8_t pick = input.empty() ? 0 : input[input.size() / 2];
    for (const Layout& target : targetsFor(summary->layout, pick))
        checkConversion(input, *summary, target);
}

} // namespace fuzzlayout
