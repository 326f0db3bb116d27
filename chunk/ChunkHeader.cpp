/*
 * Reads a Lua 5.0 or 5.1 header into a flat record that also tells where the number width byte and
 * the test number lie. ReadChunkHeader checks signature and version itself, then gives the same
 * bytes to ReadChunkStart for the remaining fields. Nothing is kept between calls.
 */
#include "ChunkHeader.h"

#include "ChunkCursor.h"
#include "ChunkStart.h"
#include "Error.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

namespace {

constexpr double TestNumber = 3.14159265358979323846E7;

std::string hexByte(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned{value});
    return text;
}

} // namespace

bool HasChunkSignature(std::span<const std::uint8_t> bytes) noexcept
{
    return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, ChunkSignature);
}

std::uint64_t DoubleTestNumberBits() noexcept
{
    return std::bit_cast<std::uint64_t>(TestNumber);
}

ChunkHeader ReadChunkHeader(std::span<const std::uint8_t> bytes)
{
    ChunkCursor reader(bytes, 0, true);
    reader.Need(4, "signature");
    if (!HasChunkSignature(bytes))
        throw Error::At(ErrorKind::Chunk, 0, "not a Lua chunk (no signature 1B 4C 75 61)");
    reader.Skip(4, "signature");

    ChunkHeader header;
    const std::size_t versionAt = reader.Offset();
    header.version = reader.Byte("version");
    // Narrower than ReadChunkStart, which also accepts 0x52 to 0x54: the offsets set below fit
    // these two versions only.
    if (header.version != 0x50 && header.version != 0x51)
        throw Error::At(ErrorKind::Chunk, versionAt, "version " + hexByte(header.version) +
                                        " is not Lua 5.0 (0x50) or 5.1 (0x51)");
    // The rest as the reader of every version checks it.
    const ChunkStart start = ReadChunkStart(bytes);
    header.littleEndian = start.layout.endian == Endian::Little;
    header.intSize = start.layout.intSize;
    header.sizeTSize = start.layout.sizeTSize;
    header.instructionSize = start.layout.instructionSize;
    header.numberSize = start.layout.numberSize;
    header.integralNumbers = start.layout.integralNumbers;
    // In 5.0 the signature (4), version, byte order, three sizes and four field widths come first:
    // 4+1+1+3+4 = 13. In 5.1 a format byte replaces the field widths: 4+1+1+1+3 = 10.
    header.numberSizeOffset = header.version == 0x50 ? 13 : 10;
    header.testNumberOffset = header.version == 0x50 ? 14 : 0;
    // The signature was found at offset 0, so there is no '#' line and this offset is also the
    // header's length.
    header.length = start.functionAt;
    return header;
}
