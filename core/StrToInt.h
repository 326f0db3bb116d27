#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Offset text to a signed 32-bit integer. Accepted: leading spaces, then either
// an optionally signed decimal number within the 32-bit range, or 1 to 8 hex
// digits after "$", "x" or "0x" (x in either case), taken as a 32-bit pattern.
// Nothing may follow the digits.
[[nodiscard]] std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt; throws Error (ErrorKind::Value) "'<text>' is not a valid integer value".
[[nodiscard]] std::int32_t StrToInt(std::string_view text);
