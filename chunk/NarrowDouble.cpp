/*
 * Narrows a double to float bits and widens them again to tell whether anything was lost.
 */
#include "NarrowDouble.h"

#include "SingleToDouble.h"

#include <bit>

NarrowedDouble NarrowDoubleBits(std::uint64_t doubleBits) noexcept
{
    const std::uint64_t fraction = doubleBits & ((std::uint64_t{1} << 52) - 1);
    const bool nan = ((doubleBits >> 52) & 0x7FF) == 0x7FF && fraction != 0;
    if (nan) {
        // The shift leaves 23 bits, quiet bit on top; a fraction of 1 shifts to 0, which would
        // read as infinity.
        std::uint32_t kept = std::uint32_t(fraction >> 29);
        if (kept == 0)
            kept = 1;
        const std::uint32_t bits = (std::uint32_t(doubleBits >> 63) << 31) | 0x7F800000u | kept;
        return {bits, WidenSingleBits(bits) == doubleBits};
    }
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(std::bit_cast<double>(doubleBits)));
    return {bits, WidenSingleBits(bits) == doubleBits};
}
