#pragma once

#include <cstdint>

// The byte that precedes a number constant in a compiled Lua chunk.
inline constexpr std::uint8_t NumberTag = 3;
