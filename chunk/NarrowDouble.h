#pragma once

#include <cstdint>

// A double's nearest float, as a C compiler's cast rounds it (to nearest,
// ties to even; beyond the float range an infinity), and whether that float
// is the very same value. A NaN is done on its bits: its sign, its quiet bit
// and the top 22 bits of its payload are kept, and a payload that lay wholly
// below them leaves the lowest bit set, so that it stays a NaN.
struct NarrowedDouble {
    std::uint32_t bits = 0;
    bool exact = true;
};

[[nodiscard]] NarrowedDouble NarrowDoubleBits(std::uint64_t doubleBits) noexcept;
