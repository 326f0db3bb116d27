#pragma once

#include "ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

// A converted chunk and how many number constants it holds.
struct ConvertedChunk {
    ByteBuffer bytes;
    std::size_t numberConstants = 0;
};

// Widens a chunk with 4-byte floating-point numbers: every number constant
// becomes the exact 8-byte double (NaN payloads kept) in the header's byte
// order, the header's number width becomes 8 and a 5.0 test number the double
// one. Everything else is copied. Throws Error at the offset of the field:
// kind Chunk when the chunk does not read, kind Conversion when its numbers
// are already 8 bytes or integers.
[[nodiscard]] ConvertedChunk WidenChunk(std::span<const std::uint8_t> chunk);

// For a chunk whose constants were widened while its header still says 4:
// the functions must read with 8-byte numbers; the header is set to say 8
// (5.0: its test number becomes the double one) and the rest is copied.
// A chunk already saying 8 that reads is copied as it is. Throws Error (kind
// Conversion, at its offset) naming the first number constant found still a single, or why the chunk
// does not read with 8-byte numbers.
[[nodiscard]] ConvertedChunk FixChunkHeader(std::span<const std::uint8_t> chunk);
