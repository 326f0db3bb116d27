#pragma once

#include "ByteBuffer.h"
#include "Layout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ChunkDrain;  // ChunkCursor.h
class ChunkSource; // ChunkCursor.h

// What the first bytes of a file are.
enum class ChunkKind { Empty, Lua, LuaJit, NotAChunk };

// Looks only at the signature (after a first line starting with '#').
[[nodiscard]] ChunkKind ClassifyChunk(std::span<const std::uint8_t> bytes) noexcept;

// What a chunk holds, read whole with its own layout.
struct ChunkSummary {
    Layout layout;
    std::size_t prefixBytes = 0;      // a first line starting with '#', before the chunk
    std::size_t functions = 0;        // the main function and all nested ones
    std::size_t floatConstants = 0;   // number constants (lua_Number)
    std::size_t integerConstants = 0; // 5.3, 5.4: lua_Integer constants
    std::size_t trailingBytes = 0;    // after the main function; stock Lua ignores them
};

// Reads the header alone; throws Error (ErrorKind::Chunk, with the offset).
[[nodiscard]] Layout ReadLayout(std::span<const std::uint8_t> bytes);

// Reads the whole chunk; throws Error (ErrorKind::Chunk, with the offset).
[[nodiscard]] ChunkSummary InspectChunk(std::span<const std::uint8_t> bytes);

// A number constant that the target's float cannot hold exactly.
struct RoundedConstant {
    std::size_t offset = 0; // input offset of its type byte
    double before = 0;
    float after = 0;        // the nearest float; an infinity beyond the float range
};

struct ConvertOptions {
    bool exact = false; // a constant that would round fails the conversion
};

struct ConvertedLayout {
    ByteBuffer bytes;
    ChunkSummary input;
    Layout target;
    bool unchanged = false;               // already in the target layout: a copy
    std::vector<RoundedConstant> rounded; // in input order
};

// Reads `bytes` with their own layout and writes them with `target`'s, field
// by field, in one pass: everything but the layout is kept (code, strings,
// debug information, constant order), a '#' first line and the bytes after
// the main function are copied unchanged. Throws Error: ErrorKind::Chunk when
// the chunk does not read, ErrorKind::Conversion when a value does not fit
// the target (an integer, a count, a length, a line, a 5.0 instruction), or
// a constant would round under options.exact. `target.version` must be the
// input's.
[[nodiscard]] ConvertedLayout ConvertChunk(std::span<const std::uint8_t> bytes, const Layout& target,
                                           const ConvertOptions& options = {});

// The same conversion, its output handed to `drain` a piece at a time as it
// is made, never held whole (`bytes` of the result is left empty). Nothing
// is handed out before the header reads and the target is known good; what
// `drain` throws stops the conversion and comes through. With `source`,
// `bytes` are still being read: each part is waited for as it is reached,
// and what the source throws stops the conversion too.
[[nodiscard]] ConvertedLayout ConvertChunk(std::span<const std::uint8_t> bytes, const Layout& target,
                                           const ConvertOptions& options, ChunkDrain& drain,
                                           ChunkSource* source = nullptr);

// The bytes a chunk still coming in from `source` starts with, waited for:
// enough for its first line and header (ReadChunkStart, ClassifyChunk).
inline constexpr std::size_t StartBytes = std::size_t{64} << 10;
[[nodiscard]] std::span<const std::uint8_t> ChunkStartBytes(std::span<const std::uint8_t> bytes,
                                                            ChunkSource& source);
