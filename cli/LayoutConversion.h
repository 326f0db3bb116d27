#pragma once

#include "Conversion.h"
#include "Options.h"

#include <cstdint>
#include <span>

// What convert and the folder walk say of LuaJIT bytecode.
inline constexpr const char* LuaJitText =
    "LuaJIT bytecode: its numbers are always 8-byte doubles; nothing to convert";

// convert's conversion, and widen's with --answers auto: each chunk read with
// its own layout and written with the target's (--to; widen's numbers made
// doubles). Reads the like= chunk's layout first; throws Error or Exception
// when it cannot.
[[nodiscard]] Converter LayoutConverter(const Options& options);

// Whether the window's scan can help where a chunk's structure does not read:
// only for Lua 5.0 and 5.1 chunks whose header says 4-byte floating-point
// numbers (the scan's singles). Never for an empty file, LuaJIT, 5.2 to 5.4,
// integer or 8-byte numbers.
[[nodiscard]] bool ScanCanHelp(std::span<const std::uint8_t> bytes) noexcept;
