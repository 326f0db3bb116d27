#pragma once

#include <cstdint>

// Exact binary32 -> binary64 widening on bit patterns, with no floating-point
// operation: finite values, zeros, subnormals and infinities keep their value;
// a NaN keeps its sign and its 23 fraction bits as the top of the 52, so a
// quiet NaN stays quiet and a signalling one stays signalling.
[[nodiscard]] std::uint64_t WidenSingleBits(std::uint32_t single) noexcept;
