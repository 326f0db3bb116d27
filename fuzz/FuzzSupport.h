#pragma once

// Helpers shared by the fuzz targets. They rebuild what the core computes by
// other means (hardware conversion, explicit byte loops), so that a fault in
// the core shows up as a mismatch rather than being copied into the check.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

// Stops the run with a message; libFuzzer reports it as a crash and keeps the input.
[[noreturn]] inline void FuzzFail(const char* what, int line)
{
    std::fprintf(stderr, "invariant violated (line %d): %s\n", line, what);
    std::abort();
}
#define FUZZ_REQUIRE(cond)                                                                         \
    do {                                                                                           \
        if (!(cond))                                                                               \
            FuzzFail(#cond, __LINE__);                                                             \
    } while (0)

// Little-endian single in the four bytes after `tag`; bytes past the input read as 00.
// Works for any tag offset, including ones near SIZE_MAX.
inline std::uint32_t SingleAfter(std::span<const std::uint8_t> input, std::size_t tag)
{
    std::uint32_t bits = 0;
    for (unsigned k = 0; k < 4; ++k) {
        const unsigned __int128 at = static_cast<unsigned __int128>(tag) + 1 + k;
        if (at < input.size())
            bits |= std::uint32_t{input[static_cast<std::size_t>(at)]} << (8 * k);
    }
    return bits;
}

inline bool IsNanBits(std::uint32_t single)
{
    return (single & 0x7F800000u) == 0x7F800000u && (single & 0x7FFFFFu) != 0;
}

// The double a single widens to. Non-NaN values go through the FPU, which
// widens exactly; NaNs are built by hand because the FPU would quieten a
// signalling one, and the file must keep its payload unchanged.
inline std::uint64_t WidenByHardware(std::uint32_t single)
{
    if (IsNanBits(single))
        return (std::uint64_t{single >> 31} << 63) | (std::uint64_t{0x7FF} << 52) |
               (std::uint64_t{single & 0x7FFFFFu} << 29);
    return std::bit_cast<std::uint64_t>(static_cast<double>(std::bit_cast<float>(single)));
}
