#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One byte NumberTag that the scan asks about: its offset in the input, and
// the little-endian single in the four bytes after it as read there (bytes
// past the end of the input read as 00).
struct Candidate {
    std::size_t offset = 0;
    std::uint32_t single = 0;
};

// The single following the tag at `b`, little-endian, missing bytes as 00.
[[nodiscard]] std::uint32_t SingleAfterTag(std::span<const std::uint8_t> input,
                                           std::size_t b) noexcept;
