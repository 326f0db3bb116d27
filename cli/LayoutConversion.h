#pragma once

#include "Conversion.h"
#include "Options.h"

// What convert and the folder walk say of LuaJIT bytecode.
inline constexpr const char* LuaJitText =
    "LuaJIT bytecode: its numbers are always 8-byte doubles; nothing to convert";

// convert's conversion, and widen's with --answers auto: each chunk read with
// its own layout and written with the target's (--to; widen's numbers made
// doubles). Reads the like= chunk's layout first; throws Error
// when it cannot.
[[nodiscard]] Converter LayoutConverter(const Options& options);
