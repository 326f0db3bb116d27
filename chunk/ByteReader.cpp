#include "ByteReader.h"

#include <string>

void ByteReader::Truncated(std::size_t count, std::string_view field) const
{
    throw ChunkError(offset_, "truncated: " + std::string(field) + " needs " +
                                  std::to_string(count) + " bytes, " + std::to_string(Left()) +
                                  " left");
}

void PutUnsigned(std::uint8_t* out, std::uint64_t value, std::size_t width, bool littleEndian)
{
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t at = littleEndian ? k : width - 1 - k;
        out[at] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}
