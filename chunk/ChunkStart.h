#pragma once

#include "ChunkCursor.h"
#include "Layout.h"

#include <cstddef>
#include <cstdint>
#include <span>

// What comes before a chunk's main function: an optional '#' first line,
// then the header.
struct ChunkStart {
    Layout layout;
    std::size_t prefixBytes = 0;   // a first line starting with '#', its '\n' included
    std::size_t functionAt = 0;    // where the main function starts
    std::uint8_t mainUpvalues = 0; // 5.3, 5.4: the byte after the header
};

// The length of a first line that starts with '#' (with its '\n'), as Lua's
// loadfile skips it; 0 when there is none. `noLineEnd` is set when the whole
// input is that line.
[[nodiscard]] std::size_t CommentLineLength(std::span<const std::uint8_t> bytes,
                                            bool& noLineEnd) noexcept;

// Reads and checks the header. Throws Error (ErrorKind::Chunk, with the offset).
[[nodiscard]] ChunkStart ReadChunkStart(std::span<const std::uint8_t> bytes);

// The most bytes WriteChunkHeader writes.
inline constexpr std::size_t MaxHeaderBytes = 48;

// Writes the header of `layout` (every width, the byte order and the check
// values of the target) and, in 5.3 and 5.4, the main function's upvalue count.
void WriteChunkHeader(const Layout& layout, std::uint8_t mainUpvalues, ChunkSink& out);
