#pragma once

// Builds Lua 5.0 and 5.1 chunks in code, field by field, for any byte order
// and widths, and remembers where the fields a test wants to spoil are.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct ChunkShape {
    std::uint8_t version = 0x51;
    bool littleEndian = true;
    std::uint8_t intSize = 4;
    std::uint8_t sizeTSize = 8;
    std::uint8_t instructionSize = 4;
    std::uint8_t numberSize = 4;
    bool integral = false;
};

struct Nil {};
struct Boolean {
    bool value;
};
// A number given as the bits of a single; a chunk with 8-byte numbers holds its double.
struct Number {
    std::uint32_t single;
};
struct String {
    std::string bytes; // without the closing 0, which the builder adds
};
using Constant = std::variant<Nil, Boolean, Number, String>;

struct Function {
    std::string source = {};
    std::vector<Constant> constants = {};
    std::vector<Function> nested = {};
    std::size_t instructions = 2;
    std::size_t lines = 2;
    std::vector<std::string> locals = {};
    std::vector<std::string> upvalues = {};
};

// The double of a single, worked out apart from the code under test: the FPU
// for every value but NaN, whose sign and payload are placed by hand.
inline std::uint64_t DoubleOf(std::uint32_t single)
{
    if ((single & 0x7F800000u) == 0x7F800000u && (single & 0x7FFFFFu) != 0)
        return (std::uint64_t{single >> 31} << 63) | (std::uint64_t{0x7FF} << 52) |
               (std::uint64_t{single & 0x7FFFFFu} << 29);
    return std::bit_cast<std::uint64_t>(double(std::bit_cast<float>(single)));
}

class ChunkBuilder {
public:
    explicit ChunkBuilder(ChunkShape shape) : shape_(shape) {}

    // The whole chunk: header, then `main`. `bodyNumberSize` overrides the
    // width of the constants alone (0: the header's), for chunks that the
    // window has widened while their header still says 4.
    std::vector<std::uint8_t> Build(const Function& main, std::uint8_t bodyNumberSize = 0)
    {
        out_.clear();
        numberTags.clear();
        constantCounts.clear();
        functionCounts.clear();
        bodyNumberSize_ = bodyNumberSize ? bodyNumberSize : shape_.numberSize;
        header();
        function(main);
        return out_;
    }

    std::vector<std::size_t> numberTags;     // offset of each number constant's type byte
    std::vector<std::size_t> constantCounts; // offset of each function's constant count
    std::vector<std::size_t> functionCounts; // offset of each function's nested count

private:
    void put(std::uint64_t value, std::size_t width)
    {
        for (std::size_t k = 0; k < width; ++k) {
            const std::size_t shift = 8 * (shape_.littleEndian ? k : width - 1 - k);
            out_.push_back(std::uint8_t(value >> shift));
        }
    }
    void integer(std::int64_t value) { put(std::uint64_t(value), shape_.intSize); }
    void number(std::uint32_t single, std::size_t width)
    {
        if (width == 4)
            put(single, 4);
        else
            put(DoubleOf(single), 8);
    }
    void string(const std::string& bytes, bool present = true)
    {
        if (!present) {
            put(0, shape_.sizeTSize);
            return;
        }
        put(bytes.size() + 1, shape_.sizeTSize);
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        out_.push_back(0);
    }

    void header()
    {
        out_ = {0x1B, 0x4C, 0x75, 0x61, shape_.version};
        if (shape_.version == 0x51)
            out_.push_back(0);
        out_.push_back(shape_.littleEndian ? 1 : 0);
        out_.push_back(shape_.intSize);
        out_.push_back(shape_.sizeTSize);
        out_.push_back(shape_.instructionSize);
        if (shape_.version == 0x50)
            out_.insert(out_.end(), {6, 8, 9, 9});
        out_.push_back(shape_.numberSize);
        if (shape_.version == 0x51) {
            out_.push_back(shape_.integral ? 1 : 0);
        } else if (shape_.numberSize == 4) {
            put(std::bit_cast<std::uint32_t>(float(3.14159265358979323846E7)), 4);
        } else {
            put(std::bit_cast<std::uint64_t>(3.14159265358979323846E7), 8);
        }
    }

    void code(const Function& f)
    {
        integer(std::int64_t(f.instructions));
        for (std::size_t i = 0; i < f.instructions; ++i)
            put(0x03030303u + i, shape_.instructionSize); // bytes 3 the scan must not take
    }

    void constants(const Function& f)
    {
        constantCounts.push_back(out_.size());
        integer(std::int64_t(f.constants.size()));
        for (const Constant& c : f.constants) {
            if (std::holds_alternative<Nil>(c)) {
                out_.push_back(0);
            } else if (const auto* b = std::get_if<Boolean>(&c)) {
                out_.push_back(1);
                out_.push_back(b->value ? 1 : 0);
            } else if (const auto* n = std::get_if<Number>(&c)) {
                numberTags.push_back(out_.size());
                out_.push_back(3);
                number(n->single, bodyNumberSize_);
            } else {
                out_.push_back(4);
                string(std::get<String>(c).bytes);
            }
        }
    }

    void nested(const Function& f)
    {
        functionCounts.push_back(out_.size());
        integer(std::int64_t(f.nested.size()));
        for (const Function& inner : f.nested)
            function(inner);
    }

    void debug(const Function& f)
    {
        integer(std::int64_t(f.lines));
        for (std::size_t i = 0; i < f.lines; ++i)
            integer(std::int64_t(3 + i));
        integer(std::int64_t(f.locals.size()));
        for (const std::string& name : f.locals) {
            string(name);
            integer(0);
            integer(1);
        }
        integer(std::int64_t(f.upvalues.size()));
        for (const std::string& name : f.upvalues)
            string(name);
    }

    void function(const Function& f)
    {
        string(f.source, !f.source.empty());
        integer(3); // line defined
        if (shape_.version == 0x51)
            integer(3); // last line defined
        out_.insert(out_.end(), {std::uint8_t(f.upvalues.size()), 0, 3, 3});
        if (shape_.version == 0x51) {
            code(f);
            constants(f);
            nested(f);
            debug(f);
        } else {
            debug(f);
            constants(f);
            nested(f);
            code(f);
        }
    }

    ChunkShape shape_;
    std::vector<std::uint8_t> out_;
    std::uint8_t bodyNumberSize_ = 4;
};
