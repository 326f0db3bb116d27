#include "ByteReader.h"

#include <string>

void ByteReader::Need(std::size_t count, std::string_view field) const
{
    if (count > Left())
        throw ChunkError(offset_, "truncated: " + std::string(field) + " needs " +
                                      std::to_string(count) + " bytes, " +
                                      std::to_string(Left()) + " left");
}

std::uint8_t ByteReader::Byte(std::string_view field)
{
    Need(1, field);
    return bytes_[offset_++];
}

std::uint64_t ByteReader::Unsigned(std::size_t width, std::string_view field)
{
    Need(width, field);
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t at = littleEndian_ ? width - 1 - k : k;
        value = (value << 8) | bytes_[offset_ + at];
    }
    offset_ += width;
    return value;
}

std::int64_t ByteReader::Signed(std::size_t width, std::string_view field)
{
    const std::uint64_t raw = Unsigned(width, field);
    if (width >= 8)
        return static_cast<std::int64_t>(raw);
    const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    return static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
}

void ByteReader::Skip(std::size_t count, std::string_view field)
{
    Need(count, field);
    offset_ += count;
}

void PutUnsigned(std::uint8_t* out, std::uint64_t value, std::size_t width, bool littleEndian)
{
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t at = littleEndian ? k : width - 1 - k;
        out[at] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}
