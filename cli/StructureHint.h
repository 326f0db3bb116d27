#pragma once

#include "Options.h"

#include <cstdint>
#include <span>
#include <string>

// What to add to an error in the structure of `bytes`, a chunk that does
// not read. "(the structure does not read it; --answers ask asks at each
// byte 3, as the window does)" (from convert: "widen --answers ask") only
// where the window's scan can help: a Lua 5.0 or 5.1 chunk whose header
// says 4-byte floating-point numbers (the scan's singles). Such a chunk that
// reads with 8-byte numbers was widened in the window with its header left:
// "(its number constants are 8 bytes already: try fix-header)". Nothing for
// an empty file, LuaJIT, 5.2 to 5.4, integer or 8-byte numbers.
[[nodiscard]] std::string StructureHint(std::span<const std::uint8_t> bytes, Command command);

// For the window's scan (--answers ask and plans), which takes every byte 3
// for a single's tag: throws Error (kind Conversion, at the header's number
// width where it has one) for a chunk that the structure reads with 8-byte
// numbers, the header saying so, or saying 4 over constants widened already.
// A chunk it cannot read is left to the scan.
void RefuseEightByteNumbers(std::span<const std::uint8_t> bytes);
