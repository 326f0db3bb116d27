/*
 * Gathers up to four bytes following an offset into one pattern, lowest byte first.
 */
#include "Candidate.h"

std::uint32_t SingleAfterTag(std::span<const std::uint8_t> input, std::size_t b) noexcept
{
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // Compared by subtraction, because b + 1 + k could wrap.
        if (b >= input.size() || input.size() - b - 1 <= k)
            break;
        bits |= std::uint32_t{input[b + 1 + k]} << (8 * k);
    }
    return bits;
}
