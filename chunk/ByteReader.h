#pragma once

#include "ChunkError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A cursor over untrusted bytes: every read is checked against what is left
// first, and a failure names the offset and the field.
class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> bytes, bool littleEndian)
        : bytes_(bytes), littleEndian_(littleEndian)
    {
    }

    [[nodiscard]] std::size_t Offset() const noexcept { return offset_; }
    [[nodiscard]] std::size_t Left() const noexcept { return bytes_.size() - offset_; }

    // Throws unless `count` more bytes are there for `field`.
    void Need(std::size_t count, std::string_view field) const;

    [[nodiscard]] std::uint8_t Byte(std::string_view field);
    // An unsigned value of `width` bytes (1..8) in the chunk's byte order.
    [[nodiscard]] std::uint64_t Unsigned(std::size_t width, std::string_view field);
    // A signed value of `width` bytes (4 or 8), two's complement.
    [[nodiscard]] std::int64_t Signed(std::size_t width, std::string_view field);
    void Skip(std::size_t count, std::string_view field);

private:
    std::span<const std::uint8_t> bytes_;
    bool littleEndian_;
    std::size_t offset_ = 0;
};

// Writes `value` as `width` bytes in the given byte order.
void PutUnsigned(std::uint8_t* out, std::uint64_t value, std::size_t width, bool littleEndian);
