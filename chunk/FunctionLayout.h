#pragma once

#include <cstdint>
#include <span>

// The parts of a function, in the order one Lua version stores them: the
// one description that both reading and writing follow (as lundump.c and
// ldump.c do).
enum class FunctionPart : std::uint8_t {
    Source,          // string
    LineDefined,     // int (5.4: varint)
    LastLineDefined, // int (5.4: varint)
    FourBytes,       // 5.0, 5.1: nups, numparams, is_vararg, maxstacksize
    ThreeBytes,      // 5.2 to 5.4: numparams, is_vararg, maxstacksize
    Code,            // count, instructions
    Constants,       // count, then tagged values
    Upvalues,        // count, then 2 bytes each (5.4: 3)
    Functions,       // count, nested functions
    LineInfo,        // count, ints (5.4: signed bytes)
    AbsLineInfo,     // 5.4: count, pairs of varints (pc, line)
    Locals,          // count, then name, startpc, endpc
    UpvalueNames,    // count, strings
};

namespace FunctionLayouts {
using enum FunctionPart;
inline constexpr FunctionPart Lua50[] = {Source, LineDefined, FourBytes, LineInfo, Locals,
                                         UpvalueNames, Constants, Functions, Code};
inline constexpr FunctionPart Lua51[] = {Source, LineDefined, LastLineDefined, FourBytes, Code,
                                         Constants, Functions, LineInfo, Locals, UpvalueNames};
// 5.2 stores the nested functions within the constants block: the bytes are
// the same as a part of their own right after them.
inline constexpr FunctionPart Lua52[] = {LineDefined, LastLineDefined, ThreeBytes, Code, Constants,
                                         Functions, Upvalues, Source, LineInfo, Locals, UpvalueNames};
inline constexpr FunctionPart Lua53[] = {Source, LineDefined, LastLineDefined, ThreeBytes, Code,
                                         Constants, Upvalues, Functions, LineInfo, Locals,
                                         UpvalueNames};
inline constexpr FunctionPart Lua54[] = {Source, LineDefined, LastLineDefined, ThreeBytes, Code,
                                         Constants, Upvalues, Functions, LineInfo, AbsLineInfo,
                                         Locals, UpvalueNames};
} // namespace FunctionLayouts

// The parts of a function of `version` (0x50 to 0x54), in stored order.
[[nodiscard]] constexpr std::span<const FunctionPart> FunctionParts(std::uint8_t version) noexcept
{
    switch (version) {
    case 0x50: return FunctionLayouts::Lua50;
    case 0x51: return FunctionLayouts::Lua51;
    case 0x52: return FunctionLayouts::Lua52;
    case 0x53: return FunctionLayouts::Lua53;
    default: return FunctionLayouts::Lua54;
    }
}

// Constant type bytes.
namespace ConstantTag {
inline constexpr std::uint8_t Nil = 0x00;
inline constexpr std::uint8_t Boolean = 0x01;   // 5.1 to 5.3: one byte follows; 5.4: false
inline constexpr std::uint8_t True54 = 0x11;    // 5.4
inline constexpr std::uint8_t Number = 0x03;    // lua_Number; 5.4: lua_Integer
inline constexpr std::uint8_t Integer53 = 0x13; // 5.3: lua_Integer; 5.4: lua_Number
inline constexpr std::uint8_t ShortString = 0x04;
inline constexpr std::uint8_t LongString = 0x14; // 5.3, 5.4
} // namespace ConstantTag
