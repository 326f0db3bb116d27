#include "ChunkHeader.h"

#include "ByteReader.h"
#include "Error.h"

#include <algorithm>
#include <bit>
#include <cmath>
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

// A width byte that must be 4 or 8.
std::uint8_t width(ByteReader& reader, const char* what)
{
    const std::size_t at = reader.Offset();
    const std::uint8_t value = reader.Byte(what);
    if (value != 4 && value != 8)
        throw Error::At(ErrorKind::Chunk, at, std::string(what) + " is " + std::to_string(value) +
                                 ", not 4 or 8");
    return value;
}

// The 5.0 loader converts the test number to an integer and compares that;
// integer builds and other number formats fail here.
void checkTestNumber(ByteReader& reader, std::uint8_t size)
{
    const std::size_t at = reader.Offset();
    const std::uint64_t bits = reader.Unsigned(size, "test number");
    const double value = size == 4 ? double(std::bit_cast<float>(std::uint32_t(bits)))
                                   : std::bit_cast<double>(bits);
    if (!(std::trunc(value) == std::trunc(TestNumber)))
        throw Error::At(ErrorKind::Chunk, at, "test number does not read as 31415926 with " +
                                 std::to_string(size) + "-byte floating-point numbers");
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
    ByteReader reader(bytes, true);
    reader.Need(4, "signature");
    if (!HasChunkSignature(bytes))
        throw Error::At(ErrorKind::Chunk, 0, "not a Lua chunk (no signature 1B 4C 75 61)");
    reader.Skip(4, "signature");

    ChunkHeader header;
    const std::size_t versionAt = reader.Offset();
    header.version = reader.Byte("version");
    if (header.version != 0x50 && header.version != 0x51)
        throw Error::At(ErrorKind::Chunk, versionAt, "version " + hexByte(header.version) +
                                        " is not Lua 5.0 (0x50) or 5.1 (0x51)");
    if (header.version == 0x51) {
        const std::size_t formatAt = reader.Offset();
        const std::uint8_t format = reader.Byte("format");
        if (format != 0)
            throw Error::At(ErrorKind::Chunk, formatAt, "format " + hexByte(format) + " is not the official 0x00");
    }
    const std::size_t endianAt = reader.Offset();
    const std::uint8_t endianness = reader.Byte("endianness");
    if (endianness > 1)
        throw Error::At(ErrorKind::Chunk, endianAt, "endianness byte " + hexByte(endianness) + " is not 0 or 1");
    header.littleEndian = endianness == 1;
    header.intSize = width(reader, "size of int");
    header.sizeTSize = width(reader, "size of size_t");
    header.instructionSize = width(reader, "size of Instruction");
    if (header.version == 0x50)
        reader.Skip(4, "instruction field widths");
    header.numberSizeOffset = reader.Offset();
    header.numberSize = width(reader, "size of lua_Number");
    if (header.version == 0x51) {
        const std::size_t flagAt = reader.Offset();
        const std::uint8_t integral = reader.Byte("integral flag");
        if (integral > 1)
            throw Error::At(ErrorKind::Chunk, flagAt, "integral flag " + hexByte(integral) + " is not 0 or 1");
        header.integralNumbers = integral == 1;
    } else {
        header.testNumberOffset = reader.Offset();
        ByteReader ordered(bytes, header.littleEndian);
        ordered.Skip(reader.Offset(), "header");
        checkTestNumber(ordered, header.numberSize);
        reader.Skip(header.numberSize, "test number");
    }
    header.length = reader.Offset();
    return header;
}
