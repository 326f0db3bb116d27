/*
 * Turns a Function tree and a Layout into the bytes of a precompiled Lua chunk, as input for
 * tests. Builder::Build writes the header and then the main function, and the writing of functions
 * recurses through the nested ones. Everything written is appended to one output vector, whose
 * size at a given moment is the offset noted for a later look-up. The byte order and field widths
 * come from the Layout, while its version picks which parts appear and in which order. AllLayouts
 * lists the layouts to build with, and LayoutName labels them in failure messages.
 */
#pragma once

// Builds chunks of every Lua version, 5.0 to 5.4, in any layout, field by
// field as each version's ldump.c writes them, from one version-neutral
// function tree; parts a version does not have are left out. Written apart
// from the reader and writer under test, so that the two can disagree.

#include "Layout.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lc {

struct Nil {};
struct Boolean {
    bool value;
};
struct Float { // a lua_Number; a float layout holds float(value), an integral one (5.1, 5.2) the integer
    double value;
};
// Written under any version without a check, so a tree meant for 5.0 to 5.2 must not hold one:
// those versions have no integer constant type.
struct Integer { // a lua_Integer (5.3, 5.4)
    std::int64_t value;
};
struct Str {
    std::string bytes;
    bool longTag = false; // 5.3, 5.4: tagged as a long string
};
using Constant = std::variant<Nil, Boolean, Float, Integer, Str>;

inline Constant MakeString(std::string bytes, bool longTag)
{
    Str s;
    s.bytes = std::move(bytes);
    s.longTag = longTag;
    return s;
}

struct Local {
    std::string name;
    std::int64_t startPc;
    std::int64_t endPc;
};
struct AbsLine {
    std::int64_t pc;
    std::int64_t line;
};

// One function for all versions; the builder does not check that the values suit the version it
// writes. The raw upvalue bytes and the line info in particular mean different things in different
// versions, so a tree is made with its version in mind.
struct Function {
    std::string source = "@test.lua";
    // When false, the source is written as a size of 0 with no text, which differs from an empty
    // source, whose size is 1.
    bool hasSource = true;
    std::int64_t lineDefined = 0;
    std::int64_t lastLineDefined = 0;
    std::uint8_t upvalueCount = 0; // 5.0, 5.1 nups
    std::uint8_t params = 0;
    std::uint8_t vararg = 2;
    std::uint8_t maxStack = 2;
    std::vector<std::uint64_t> code = {0x0000001E, 0x0080001E};
    std::vector<Constant> constants = {};
    std::vector<std::uint8_t> upvalues = {}; // 5.2 to 5.4: 2 bytes each (5.4: 3)
    std::vector<Function> nested = {};
    std::vector<std::int64_t> lineInfo = {1, 1}; // 5.4: signed bytes
    std::vector<AbsLine> absLineInfo = {};       // 5.4
    std::vector<Local> locals = {};
    std::vector<std::string> upvalueNames = {};
};

class Builder {
public:
    explicit Builder(Layout layout) : l_(layout) {}

    // The header, (5.3, 5.4: the main closure's upvalue count) and `main`.
    std::vector<std::uint8_t> Build(const Function& main, std::uint8_t mainUpvalues = 1)
    {
        // The offsets are cleared with the bytes, so a Builder can be used again and the offsets
        // describe only the latest chunk. Bytes a caller inserts in front of that chunk shift
        // them.
        out_.clear();
        constantTags.clear();
        constantCounts.clear();
        lineDefined.clear();
        header(mainUpvalues);
        function(main);
        return out_;
    }

    std::vector<std::size_t> constantTags;   // offset of each number or integer constant's type byte
    // Filled in the same order as lineDefined, an outer function before its nested ones, so entry
    // i of both belongs to the same function.
    std::vector<std::size_t> constantCounts; // offset of each function's constant count
    std::vector<std::size_t> lineDefined;    // offset of each function's line defined

private:
    bool little() const { return l_.endian == Endian::Little; }
    // Writes the low `width` bytes of the value and drops any higher ones. With width 4, 0x5678
    // gives 78 56 00 00 in little endian and 00 00 56 78 in big endian.
    void put(std::uint64_t value, std::size_t width)
    {
        for (std::size_t k = 0; k < width; ++k)
            out_.push_back(std::uint8_t(value >> (8 * (little() ? k : width - 1 - k))));
    }
    void byte(std::uint8_t value) { out_.push_back(value); }
    void bytes(const std::string& text) { out_.insert(out_.end(), text.begin(), text.end()); }
    // Writes groups of 7 bits, the highest first, with the top bit set on the last byte only: 300
    // gives 02 AC, and 0 gives the single byte 80. Ten groups are enough for 64 bits, which a
    // negative value cast to unsigned needs.
    void varint(std::uint64_t value)
    {
        std::uint8_t groups[10];
        int n = 0;
        do {
            groups[n++] = std::uint8_t(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (n-- > 1)
            byte(groups[n]);
        byte(groups[0] | 0x80);
    }
    void integer(std::int64_t value)
    {
        if (l_.version == 0x54)
            varint(std::uint64_t(value));
        else
            put(std::uint64_t(value), l_.intSize);
    }
    // The value is narrowed to float before its bits are taken, so width 4 may round it. Any other
    // width writes 8 bytes.
    void floating(double value, std::size_t width)
    {
        if (width == 4)
            put(std::bit_cast<std::uint32_t>(float(value)), 4);
        else
            put(std::bit_cast<std::uint64_t>(value), 8);
    }
    void string(const std::string& text, bool present = true)
    {
        // The size counts a closing zero byte, so that 0 is left to mean no string. Up to 5.2 that
        // zero is written too; from 5.3 on it is only counted.
        const std::uint64_t size = present ? text.size() + 1 : 0;
        if (l_.version <= 0x52) {
            put(size, l_.sizeTSize);
            if (present) {
                bytes(text);
                byte(0);
            }
            return;
        }
        if (l_.version == 0x54)
            varint(size);
        else if (size < 0xFF)
            byte(std::uint8_t(size));
        else {
            // 0xFF marks that a full size follows, so the one-byte form ends at size 254: 253
            // characters still fit it, 254 do not.
            byte(0xFF);
            put(size, l_.sizeTSize);
        }
        if (present)
            bytes(text);
    }

    void header(std::uint8_t mainUpvalues)
    {
        out_ = {0x1B, 0x4C, 0x75, 0x61, l_.version};
        const std::uint8_t v = l_.version;
        const std::string tail = "\x19\x93\r\n\x1A\n";
        if (v != 0x50)
            byte(0);
        if (v <= 0x52) {
            byte(little() ? 1 : 0);
            byte(l_.intSize);
            byte(l_.sizeTSize);
            byte(l_.instructionSize);
            if (v == 0x50)
                out_.insert(out_.end(), l_.fieldWidths.begin(), l_.fieldWidths.end());
            byte(l_.numberSize);
            if (v == 0x50)
                floating(3.14159265358979323846E7, l_.numberSize);
            else
                byte(l_.integralNumbers ? 1 : 0);
            if (v == 0x52)
                bytes(tail);
            // These versions have no upvalue count for the main closure, so mainUpvalues is not
            // used.
            return;
        }
        bytes(tail);
        if (v == 0x53) {
            byte(l_.intSize);
            byte(l_.sizeTSize);
        }
        byte(l_.instructionSize);
        byte(l_.integerSize);
        byte(l_.numberSize);
        // Known check values, an integer and a float, by which a Lua loader notices a byte order
        // or number format that is not its own.
        put(0x5678, l_.integerSize);
        floating(370.5, l_.numberSize);
        byte(mainUpvalues);
    }

    void code(const Function& f)
    {
        integer(std::int64_t(f.code.size()));
        for (const std::uint64_t word : f.code)
            put(word, l_.instructionSize);
    }

    void constant(const Constant& c)
    {
        const std::uint8_t v = l_.version;
        if (std::holds_alternative<Nil>(c)) {
            byte(0);
        } else if (const auto* b = std::get_if<Boolean>(&c)) {
            if (v == 0x54) {
                // In 5.4 the tag itself holds the value, and no byte follows it.
                byte(b->value ? 0x11 : 0x01);
            } else {
                byte(1);
                byte(b->value ? 1 : 0);
            }
        } else if (const auto* n = std::get_if<Float>(&c)) {
            constantTags.push_back(out_.size());
            // 5.3 and 5.4 use the same two tags with swapped meanings: 0x03 is a float in 5.3 and
            // an integer in 5.4.
            byte(v == 0x54 ? 0x13 : 0x03);
            if (l_.integralNumbers)
                put(std::uint64_t(std::int64_t(n->value)), l_.numberSize);
            else
                floating(n->value, l_.numberSize);
        } else if (const auto* i = std::get_if<Integer>(&c)) {
            constantTags.push_back(out_.size());
            byte(v == 0x54 ? 0x03 : 0x13);
            put(std::uint64_t(i->value), l_.integerSize);
        } else {
            const Str& s = std::get<Str>(c);
            byte(s.longTag ? 0x14 : 0x04);
            string(s.bytes);
        }
    }

    void constants(const Function& f)
    {
        constantCounts.push_back(out_.size());
        integer(std::int64_t(f.constants.size()));
        for (const Constant& c : f.constants)
            constant(c);
    }

    void upvalues(const Function& f)
    {
        const std::size_t each = l_.version == 0x54 ? 3 : 2;
        // The count depends on the version though the bytes are copied as they are: 6 bytes make 3
        // upvalues in 5.2 and 5.3 but 2 in 5.4. The length must be a multiple of the entry size,
        // or the bytes left over are read as the next field.
        integer(std::int64_t(f.upvalues.size() / each));
        out_.insert(out_.end(), f.upvalues.begin(), f.upvalues.end());
    }

    void nested(const Function& f)
    {
        integer(std::int64_t(f.nested.size()));
        for (const Function& inner : f.nested)
            function(inner);
    }

    void debug(const Function& f)
    {
        integer(std::int64_t(f.lineInfo.size()));
        for (const std::int64_t line : f.lineInfo) {
            if (l_.version == 0x54)
                byte(std::uint8_t(line));
            else
                integer(line);
        }
        if (l_.version == 0x54) {
            integer(std::int64_t(f.absLineInfo.size()));
            for (const AbsLine& a : f.absLineInfo) {
                integer(a.pc);
                integer(a.line);
            }
        }
        integer(std::int64_t(f.locals.size()));
        for (const Local& local : f.locals) {
            string(local.name);
            integer(local.startPc);
            integer(local.endPc);
        }
        integer(std::int64_t(f.upvalueNames.size()));
        for (const std::string& name : f.upvalueNames)
            string(name);
    }

    void function(const Function& f)
    {
        const std::uint8_t v = l_.version;
        // 5.2 writes the source further on, just before the debug part.
        if (v != 0x52)
            string(f.source, f.hasSource);
        lineDefined.push_back(out_.size());
        integer(f.lineDefined);
        if (v != 0x50)
            integer(f.lastLineDefined);
        if (v <= 0x51)
            byte(f.upvalueCount);
        byte(f.params);
        byte(f.vararg);
        byte(f.maxStack);
        switch (v) {
        case 0x50:
            debug(f);
            constants(f);
            nested(f);
            code(f);
            break;
        case 0x51:
            code(f);
            constants(f);
            nested(f);
            debug(f);
            break;
        case 0x52:
            code(f);
            constants(f);
            nested(f);
            upvalues(f);
            string(f.source, f.hasSource);
            debug(f);
            break;
        default: // 5.3, 5.4
            code(f);
            constants(f);
            upvalues(f);
            nested(f);
            debug(f);
            break;
        }
    }

    Layout l_;
    std::vector<std::uint8_t> out_;
};

// Every layout a chunk of `version` can have: both byte orders, every width
// of 4 and 8 that the version stores (floating-point numbers).
inline std::vector<Layout> AllLayouts(std::uint8_t version)
{
    std::vector<Layout> layouts;
    const bool hasIntAndSizeT = version != 0x54;
    const bool hasInteger = version >= 0x53;
    for (Endian endian : {Endian::Little, Endian::Big})
        for (std::uint8_t intSize : {4, 8})
            for (std::uint8_t sizeT : {4, 8})
                for (std::uint8_t instruction : {4, 8})
                    for (std::uint8_t number : {4, 8})
                        for (std::uint8_t integer : {4, 8}) {
                            // 5.4 stores neither width, so one fixed pair is kept; otherwise the
                            // same bytes would be built four times. This leaves 16 layouts for
                            // 5.4, 64 for 5.3 and 32 for each earlier version.
                            if (!hasIntAndSizeT && (intSize != 4 || sizeT != 8))
                                continue;
                            if (!hasInteger && integer != 8)
                                continue;
                            // Fields not set below, such as integralNumbers and fieldWidths, keep
                            // the defaults of Layout.
                            Layout l;
                            l.version = version;
                            l.endian = endian;
                            l.intSize = intSize;
                            l.sizeTSize = sizeT;
                            l.instructionSize = instruction;
                            l.numberSize = number;
                            l.integerSize = integer;
                            layouts.push_back(l);
                        }
    return layouts;
}

inline std::string VersionName(std::uint8_t version)
{
    // The high four bits are the major version and the low four the minor: 0x51 gives "5.1".
    return std::to_string(version >> 4) + "." + std::to_string(version & 0xF);
}

// Names widths even where the version does not store them, but not fieldWidths, so 5.0 layouts
// that differ only there share a name.
inline std::string LayoutName(const Layout& l)
{
    return VersionName(l.version) + (l.endian == Endian::Little ? " LE" : " BE") + " int" +
           std::to_string(l.intSize) + " size_t" + std::to_string(l.sizeTSize) + " instr" +
           std::to_string(l.instructionSize) + " number" + std::to_string(l.numberSize) +
           (l.integralNumbers ? " integral" : "") + " integer" + std::to_string(l.integerSize);
}

} // namespace lc
