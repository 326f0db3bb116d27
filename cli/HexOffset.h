#pragma once

#include <cstddef>
#include <string>

// An offset as the window's prompt shows it: "0x" and at least eight
// upper-case hex digits.
[[nodiscard]] std::string HexOffset(std::size_t offset);
