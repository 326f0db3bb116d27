#pragma once

#include "Error.h"
#include "ChunkHeader.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// Told of each number constant as the walk reads it, in input order: `tag`
// is the offset of its type byte, and its value's bytes are known to follow.
class NumberVisitor {
public:
    virtual void Number(std::size_t tag) = 0;

protected:
    ~NumberVisitor() = default;
};

// What a walk counted.
struct ChunkCounts {
    ChunkHeader header;
    std::size_t functions = 0;        // the main function and all nested ones
    std::size_t numberConstants = 0;
};

// What the reader found in a chunk, with where every number constant is.
struct ChunkLayout {
    ChunkHeader header;
    std::size_t functions = 0;            // the main function and all nested ones
    std::vector<std::size_t> numberTags;  // input offset of every number constant's type byte
};

// A walk that may have stopped: the counts as far as it got, and why it stopped.
struct ChunkWalk {
    ChunkCounts counts;
    std::optional<Error> error;
};

// Functions nested deeper than this are refused (the Lua compiler's own
// limits keep real chunks far below it).
inline constexpr std::size_t MaxFunctionNesting = 200;

inline constexpr std::size_t NoOffset = std::numeric_limits<std::size_t>::max();

// Reads the whole chunk with the numbers as wide as its header says, in one
// pass that keeps nothing per constant: `visitor` is told of each. Throws
// Error (kind Chunk, at the offset of the field) for anything that is not one complete chunk (bytes after the
// main function included).
ChunkCounts VisitChunk(std::span<const std::uint8_t> bytes, NumberVisitor& visitor);

// VisitChunk that only counts.
[[nodiscard]] ChunkCounts CountChunk(std::span<const std::uint8_t> bytes);

// VisitChunk that lists every number constant's offset.
[[nodiscard]] ChunkLayout ReadChunk(std::span<const std::uint8_t> bytes);

// Reads the header as it stands, then the functions as if their number
// constants were `numberSize` bytes wide, except the one whose type byte is
// at `singleAt`, read as 4 bytes. Never throws an Error: the walk says
// where it stopped; `visitor` is told of the constants read before that.
[[nodiscard]] ChunkWalk WalkChunk(std::span<const std::uint8_t> bytes, std::uint8_t numberSize,
                                  NumberVisitor& visitor, std::size_t singleAt = NoOffset);
