#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The four bytes every compiled Lua chunk starts with: ESC "Lua".
inline constexpr std::uint8_t ChunkSignature[4] = {0x1B, 0x4C, 0x75, 0x61};

// What a chunk's header says about the rest of it.
struct ChunkHeader {
    std::uint8_t version = 0;        // 0x50 or 0x51
    bool littleEndian = true;
    std::uint8_t intSize = 0;        // 4 or 8
    std::uint8_t sizeTSize = 0;      // 4 or 8
    std::uint8_t instructionSize = 0; // 4 or 8
    std::uint8_t numberSize = 0;     // 4 or 8
    bool integralNumbers = false;    // 5.1's integral flag
    std::size_t numberSizeOffset = 0; // where the number width byte is
    std::size_t testNumberOffset = 0; // 5.0: where its test number starts
    std::size_t length = 0;          // header bytes, test number included
};

// True when `bytes` start with the chunk signature.
[[nodiscard]] bool HasChunkSignature(std::span<const std::uint8_t> bytes) noexcept;

// Reads and checks the header. Throws Error (ErrorKind::Chunk) for anything that is not a
// Lua 5.0 or 5.1 header with widths of 4 or 8; the 5.0 test number must read
// as 31415926 with the header's number width.
[[nodiscard]] ChunkHeader ReadChunkHeader(std::span<const std::uint8_t> bytes);

// The 5.0 header's test number, 3.14159265358979323846E7, as an 8-byte double.
[[nodiscard]] std::uint64_t DoubleTestNumberBits() noexcept;
