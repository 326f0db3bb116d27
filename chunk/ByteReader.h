#pragma once

#include "Error.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// A value of `width` bytes (1..8) at `at`, in the given byte order.
[[nodiscard]] inline std::uint64_t LoadUnsigned(const std::uint8_t* at, std::size_t width,
                                                bool littleEndian) noexcept
{
    if (width == 4) {
        std::uint32_t value;
        std::memcpy(&value, at, 4);
        if (littleEndian != (std::endian::native == std::endian::little))
            value = __builtin_bswap32(value);
        return value;
    }
    if (width == 8) {
        std::uint64_t value;
        std::memcpy(&value, at, 8);
        if (littleEndian != (std::endian::native == std::endian::little))
            value = __builtin_bswap64(value);
        return value;
    }
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < width; ++k)
        value = (value << 8) | at[littleEndian ? width - 1 - k : k];
    return value;
}

// A cursor over untrusted bytes: every read is checked against what is left
// first, and a failure names the offset and the field. The checks are inline
// and build no text; only a failure does.
class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> bytes, bool littleEndian)
        : bytes_(bytes), littleEndian_(littleEndian)
    {
    }

    [[nodiscard]] std::size_t Offset() const noexcept { return offset_; }
    [[nodiscard]] std::size_t Left() const noexcept { return bytes_.size() - offset_; }

    // Throws unless `count` more bytes are there for `field`.
    void Need(std::size_t count, std::string_view field) const
    {
        if (count > Left()) [[unlikely]]
            Truncated(count, field);
    }

    [[nodiscard]] std::uint8_t Byte(std::string_view field)
    {
        Need(1, field);
        return bytes_[offset_++];
    }
    // An unsigned value of `width` bytes (1..8) in the chunk's byte order.
    [[nodiscard]] std::uint64_t Unsigned(std::size_t width, std::string_view field)
    {
        Need(width, field);
        const std::uint64_t value = LoadUnsigned(bytes_.data() + offset_, width, littleEndian_);
        offset_ += width;
        return value;
    }
    // A signed value of `width` bytes (4 or 8), two's complement.
    [[nodiscard]] std::int64_t Signed(std::size_t width, std::string_view field)
    {
        const std::uint64_t raw = Unsigned(width, field);
        if (width >= 8)
            return static_cast<std::int64_t>(raw);
        const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
        return static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
    }
    void Skip(std::size_t count, std::string_view field)
    {
        Need(count, field);
        offset_ += count;
    }

private:
    [[noreturn]] void Truncated(std::size_t count, std::string_view field) const;

    std::span<const std::uint8_t> bytes_;
    bool littleEndian_;
    std::size_t offset_ = 0;
};

// Writes `value` as `width` bytes (1..8) in the given byte order.
inline void PutUnsigned(std::uint8_t* out, std::uint64_t value, std::size_t width,
                        bool littleEndian) noexcept
{
    if (width == 8) {
        if (littleEndian != (std::endian::native == std::endian::little))
            value = __builtin_bswap64(value);
        std::memcpy(out, &value, 8);
        return;
    }
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t at = littleEndian ? k : width - 1 - k;
        out[at] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}
