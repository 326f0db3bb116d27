#pragma once

#include "ChunkError.h"
#include "ChunkHeader.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

// What the reader found in a chunk.
struct ChunkLayout {
    ChunkHeader header;
    std::size_t functions = 0;            // the main function and all nested ones
    std::vector<std::size_t> numberTags;  // input offset of every number constant's type byte
};

// A walk that may have stopped: the layout as far as it got, and why it stopped.
struct ChunkWalk {
    ChunkLayout layout;
    std::optional<ChunkError> error;
};

// Functions nested deeper than this are refused (the Lua compiler's own
// limits keep real chunks far below it).
inline constexpr std::size_t MaxFunctionNesting = 200;

inline constexpr std::size_t NoOffset = std::numeric_limits<std::size_t>::max();

// Reads the whole chunk with the numbers as wide as its header says. Throws
// ChunkError for anything that is not one complete chunk (bytes after the
// main function included).
[[nodiscard]] ChunkLayout ReadChunk(std::span<const std::uint8_t> bytes);

// Reads the header as it stands, then the functions as if their number
// constants were `numberSize` bytes wide, except the one whose type byte is
// at `singleAt`, read as 4 bytes. Never throws a ChunkError: the walk says
// where it stopped.
[[nodiscard]] ChunkWalk WalkChunk(std::span<const std::uint8_t> bytes, std::uint8_t numberSize,
                                  std::size_t singleAt = NoOffset);
