#pragma once

// Loads and stores of chunk fields in either byte order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A value of `width` bytes (1..8) at `at`, in the given byte order.
[[nodiscard, gnu::always_inline]] inline std::uint64_t LoadUnsigned(const std::uint8_t* at, std::size_t width,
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

// Writes `value` as `width` bytes (1..8) in the given byte order.
[[gnu::always_inline]] inline void PutUnsigned(std::uint8_t* out, std::uint64_t value, std::size_t width,
                        bool littleEndian) noexcept
{
    if (width == 8) {
        if (littleEndian != (std::endian::native == std::endian::little))
            value = __builtin_bswap64(value);
        std::memcpy(out, &value, 8);
        return;
    }
    if (width == 4) {
        auto word = static_cast<std::uint32_t>(value);
        if (littleEndian != (std::endian::native == std::endian::little))
            word = __builtin_bswap32(word);
        std::memcpy(out, &word, 4);
        return;
    }
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t at = littleEndian ? k : width - 1 - k;
        out[at] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}

// `count` 4-byte words from `in` to `out`, the bytes of each reversed: the
// other byte order, two words a step.
inline void ReverseWords4(const std::uint8_t* in, std::uint8_t* out, std::size_t count) noexcept
{
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        std::uint64_t pair;
        std::memcpy(&pair, in + 4 * i, 8);
        pair = __builtin_bswap64(pair);
        pair = (pair << 32) | (pair >> 32);
        std::memcpy(out + 4 * i, &pair, 8);
    }
    if (i < count) {
        std::uint32_t word;
        std::memcpy(&word, in + 4 * i, 4);
        word = __builtin_bswap32(word);
        std::memcpy(out + 4 * i, &word, 4);
    }
}

// `count` 8-byte words from `in` to `out`, the bytes of each reversed.
inline void ReverseWords8(const std::uint8_t* in, std::uint8_t* out, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t word;
        std::memcpy(&word, in + 8 * i, 8);
        word = __builtin_bswap64(word);
        std::memcpy(out + 8 * i, &word, 8);
    }
}
