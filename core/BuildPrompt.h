#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The question put to the user for the candidate tag at input offset `b`:
//   "Replace 0x%.8X : <value> \r\n\r\n" followed by four lines of eight bytes
// around the tag (input offsets b-16 .. b+15, "--" where outside the input).
// The value is the little-endian single at b+1..b+4 (missing bytes read as 00)
// with exactly eight decimals, correctly rounded, written with
// `decimalSeparator`; independent of the C library's locale.
[[nodiscard]] std::string BuildPrompt(std::span<const std::uint8_t> input, std::size_t b,
                                      std::string_view decimalSeparator = ".");

// The single following the tag at `b`, little-endian, missing bytes as 00.
[[nodiscard]] std::uint32_t SingleAfterTag(std::span<const std::uint8_t> input,
                                           std::size_t b) noexcept;

// The value part of the prompt alone: "1.50000000", "-INF", "NAN", ...
[[nodiscard]] std::string FormatValue(std::uint32_t singleBits, std::string_view decimalSeparator);
