/*
 * Supplies the inputs that chunk tests loop over: layouts to build in, function trees to build,
 * and a label telling which layout was in use. A shape and a tree meet in ChunkBuilder, and the
 * function count stored beside the tree gives a test something to compare its reading with. The
 * shapes start with 4-byte numbers, and WithNumbers derives other widths from them. Trees flagged
 * luaFiveOneOnly are meant for version 0x51 shapes alone.
 */
#pragma once

// Shapes and function trees shared by the chunk tests.

#include "ChunkBuilder.h"

#include <string>
#include <vector>

// Every version, byte order and width combination a chunk can have here.
inline std::vector<ChunkShape> AllShapes()
{
    std::vector<ChunkShape> shapes;
    // Five two-way choices give 2^5 = 32 shapes; the number width stays 4 and the integral flag
    // false.
    for (std::uint8_t version : {0x50, 0x51})
        for (bool little : {true, false})
            for (std::uint8_t intSize : {4, 8})
                for (std::uint8_t sizeT : {4, 8})
                    for (std::uint8_t instruction : {4, 8})
                        shapes.push_back({version, little, intSize, sizeT, instruction, 4, false});
    return shapes;
}

inline std::string ShapeName(const ChunkShape& s)
{
    return std::string(s.version == 0x50 ? "5.0" : "5.1") + (s.littleEndian ? " LE" : " BE") +
           " int" + std::to_string(s.intSize) + " size_t" + std::to_string(s.sizeTSize) +
           " instr" + std::to_string(s.instructionSize) + " number" +
           std::to_string(s.numberSize);
}

// Changes its own copy, so one entry of AllShapes can serve for both number widths.
inline ChunkShape WithNumbers(ChunkShape shape, std::uint8_t numberSize)
{
    shape.numberSize = numberSize;
    return shape;
}

struct NamedTree {
    const char* name;
    Function main;
    // Counts the main function too: NestedFunctions has main, nestedMiddle, nestedInner and
    // nestedOther, hence 4.
    std::size_t functions;
    bool luaFiveOneOnly = false; // holds booleans
};

inline std::vector<NamedTree> FunctionTrees()
{
    // Functions hold their children by value, so the tree is assembled from the innermost outward;
    // changing nestedInner after nestedMiddle is built would not reach the tree.
    Function nestedInner{.source = "", .constants = {Number{0x3FC00000}, Number{0xC0400000}}};
    Function nestedMiddle{.source = "", .constants = {Number{0x40D80000}}, .nested = {nestedInner}};
    Function nestedOther{.source = "", .constants = {String{"f"}, Number{0x47800000}}};
    return {
        {"EmptyMain", Function{.instructions = 0, .lines = 0}, 1},
        {"OnlyAReturn", Function{.source = "@empty.lua", .instructions = 1, .lines = 1}, 1},
        {"NestedFunctions",
         Function{.source = "@nested.lua",
                  .constants = {Number{0x41300000}, String{"print"}},
                  .nested = {nestedMiddle, nestedOther},
                  .locals = {"a", "b"},
                  .upvalues = {}},
         4},
        {"StringsWithZeroAndThreeBytes",
         Function{.source = "=\x03src",
                  .constants = {String{std::string("a\0b", 3)}, String{"\x03\x03\x03\x03\x03"},
                                Number{0x03030303}, String{""}, Number{0x40400000}},
                  .locals = {std::string("\x03\0x", 3)},
                  .upvalues = {"\x03"}},
         1},
        {"NilConstants", Function{.constants = {Nil{}, Number{0x3F800000}, Nil{}}}, 1},
        {"BooleanConstants",
         Function{.constants = {Boolean{true}, Number{0x3F800000}, Boolean{false}, Nil{}}},
         1, true},
        {"NanInfinityZeroSubnormal",
         Function{.constants = {Number{0x7FC00000}, Number{0xFF800001}, Number{0x7FBFFFFF},
                                Number{0x7F800000}, Number{0xFF800000}, Number{0x80000000},
                                Number{0x00000001}, Number{0xFF7FFFFF}}},
         1},
    };
}
