#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A single's value as the prompt and the plans show it: exactly eight
// decimals, correctly rounded, written with `decimalSeparator` and
// independent of the C library's locale ("1.50000000", "-2,50000000");
// infinities and NaNs as "INF", "-INF", "NAN", "-NAN".
[[nodiscard]] std::string FormatValue(std::uint32_t singleBits, std::string_view decimalSeparator);
