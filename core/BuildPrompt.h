#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The question put to the user for the candidate tag at input offset `b`,
// for display only (whoever answers knows the candidate; nothing reads it back):
//   "Replace 0x%.8X : <value> \r\n\r\n" followed by four lines of eight bytes
// around the tag (input offsets b-16 .. b+15, "--" where outside the input).
// The value is the little-endian single at b+1..b+4 (missing bytes read as 00)
// as FormatValue writes it with `decimalSeparator`.
[[nodiscard]] std::string BuildPrompt(std::span<const std::uint8_t> input, std::size_t b,
                                      std::string_view decimalSeparator = ".");
