#pragma once

#include <bit>
#include <cstdint>

// Exact binary32 -> binary64 widening on bit patterns, with no floating-point
// operation: finite values, zeros, subnormals and infinities keep their value;
// a NaN keeps its sign and its 23 fraction bits as the top of the 52, so a
// quiet NaN stays quiet and a signalling one stays signalling. Inline: the
// conversions call it once a constant.
[[nodiscard]] inline std::uint64_t WidenSingleBits(std::uint32_t single) noexcept
{
    const std::uint64_t sign = std::uint64_t{single >> 31} << 63;
    const std::uint32_t exponent = (single >> 23) & 0xFFu;
    const std::uint64_t fraction = single & 0x7FFFFFu;

    if (exponent == 0xFFu) // infinity or NaN
        return sign | (std::uint64_t{0x7FF} << 52) | (fraction << 29);
    if (exponent != 0) // normal: rebias 127 -> 1023
        return sign | (std::uint64_t{exponent + 896} << 52) | (fraction << 29);
    if (fraction == 0) // signed zero
        return sign;

    // Subnormal single: fraction * 2^-149 is a normal double. With its top set
    // bit at position p, the value is 1.f * 2^(p - 149).
    const int p = std::bit_width(fraction) - 1;
    const std::uint64_t mantissa = (fraction << (52 - p)) & ((std::uint64_t{1} << 52) - 1);
    return sign | (std::uint64_t(p + 874) << 52) | mantissa;
}
