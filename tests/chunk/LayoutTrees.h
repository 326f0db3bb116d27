/*
 * Builds a tree of four functions, main holding middle and other, and middle holding inner, with
 * contents that vary with the version byte. It works from the leaf up, so a function is filled
 * before its parent takes it, and the flags at the top decide which constant kinds and upvalue
 * bytes appear. The totals a reader should find are kept apart, written by hand, so a constant or
 * function added to the tree means changing them too.
 */
#pragma once

// Function trees for the chunk tests of every version: one that holds every
// kind of field and constant the version has, each number exact as a float.

#include "LayoutChunkBuilder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace lc {

inline Function RichTree(std::uint8_t version)
{
    const bool booleans = version != 0x50;
    const bool integers = version >= 0x53;
    const bool upvalueBytes = version >= 0x52;
    const std::size_t upvalueSize = version == 0x54 ? 3 : 2;

    Function inner{.source = "", .hasSource = version < 0x53 ? true : false, .lineDefined = 5,
                   .lastLineDefined = 7, .params = 1, .vararg = 0};
    inner.constants = {Float{1.5}, Float{-3.0}, Str{"f"}};
    if (integers)
        inner.constants.push_back(Integer{-3});
    inner.upvalueNames = {"u"};
    inner.upvalueCount = 1;
    if (upvalueBytes)
        inner.upvalues.assign(upvalueSize, 1);
    inner.locals = {{"x", 0, 1}};

    Function middle{.source = "=middle", .lineDefined = 3, .lastLineDefined = 9};
    middle.constants = {Float{65536}};
    if (booleans)
        middle.constants.push_back(Boolean{false});
    middle.nested = {inner};
    middle.code = {0x03030303, 0xFFFFFFFF, 0};

    Function other{.source = "", .hasSource = version < 0x53, .lineDefined = 11, .lastLineDefined = 12};
    // 16777216 is 2^24, the end of the range in which a float holds every integer exactly.
    other.constants = {Str{"print"}, Float{16777216}};
    other.lineInfo = {};

    Function main{.source = "@sample.lua"};
    main.constants = {Nil{},
                      Float{-0.0},
                      Float{0.5},
                      Float{std::numeric_limits<double>::infinity()},
                      Float{double(-1.0e30f)},
                      Float{std::ldexp(1.0, -149)}, // the smallest float subnormal
                      Str{std::string("a\0b\x03", 4)},
                      Str{std::string(300, 'L'), version >= 0x53},
                      Str{""}};
    // Inserted right after Nil, so the list starts nil, true, false, -0.0; for 0x50, -0.0 follows
    // Nil directly.
    if (booleans)
        main.constants.insert(main.constants.begin() + 1, {Boolean{true}, Boolean{false}});
    if (integers)
        main.constants.insert(main.constants.end(),
                              {Integer{65536}, Integer{-1}, Integer{std::numeric_limits<std::int32_t>::min()},
                               Integer{std::numeric_limits<std::int32_t>::max()}});
    main.nested = {middle, other};
    main.locals = {{"a", 0, 2}, {std::string("\x03\0y", 3), 1, 2}};
    main.lineInfo = {1, 1, 2, -1};
    if (version == 0x54)
        main.absLineInfo = {{0, 1}, {200, 300}};
    main.upvalueNames = {"_ENV"};
    if (upvalueBytes)
        main.upvalues.assign(upvalueSize, 1);
    main.code = {0x0000001E, 0x7FFFFFFF, 0x80000000, 0xDEADBEEF};
    return main;
}

// The number of functions, lua_Number constants and lua_Integer constants of RichTree.
struct TreeCounts {
    std::size_t functions, floats, integers;
};
// Floats: two in inner, one in middle, one in other and five in main make 9. Integers, from 0x53
// on: one in inner and four in main make 5.
inline TreeCounts RichTreeCounts(std::uint8_t version)
{
    return {4, 9, version >= 0x53 ? std::size_t{5} : 0};
}

inline constexpr std::uint8_t Versions[] = {0x50, 0x51, 0x52, 0x53, 0x54};

} // namespace lc
