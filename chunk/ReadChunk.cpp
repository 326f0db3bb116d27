/*
 * Walks a Lua 5.1 or 5.0 chunk from its header through the main function and, recursively, the
 * functions nested in it, skipping over the contents and counting functions and number constants.
 * The offset of each number constant's type byte goes to a visitor, which is how the tag list is
 * gathered. The header must be read into the counts before the reader is built, because the reader
 * takes its byte order and widths from there and adds its totals to the same object. WalkChunk
 * turns an Error into part of its result, while the other entry points let it through.
 */
#include "ReadChunk.h"

#include "ByteReader.h"

#include <string>
#include <string_view>

namespace {

constexpr std::uint8_t TypeNil = 0, TypeBoolean = 1, TypeNumber = 3, TypeString = 4;

class FunctionReader {
public:
    FunctionReader(std::span<const std::uint8_t> bytes, ChunkCounts& counts,
                   NumberVisitor& visitor, std::uint8_t numberSize, std::size_t singleAt)
        : reader_(bytes, counts.header.littleEndian), counts_(counts), header_(counts.header),
          visitor_(visitor), numberSize_(numberSize), singleAt_(singleAt)
    {
        reader_.Skip(header_.length, "header");
    }

    // The main function is depth 1. Bytes left over after it are an error, which may be the first
    // sign that the walk used a wrong number width.
    void MainFunction()
    {
        Function(1);
        if (reader_.Left() != 0)
            throw Error::At(ErrorKind::Chunk, reader_.Offset(), std::to_string(reader_.Left()) +
                                                   " bytes after the main function");
    }

private:
    // The depth test comes before any reading, so the recursion through Nested is bounded whatever
    // the file says; depth MaxFunctionNesting itself is still accepted.
    void Function(std::size_t depth)
    {
        if (depth > MaxFunctionNesting)
            throw Error::At(ErrorKind::Chunk, reader_.Offset(), "functions nested deeper than " +
                                                   std::to_string(MaxFunctionNesting) + " levels");
        ++counts_.functions;
        if (header_.version == 0x51)
            Function51(depth);
        else
            Function50(depth);
    }

    void Function51(std::size_t depth)
    {
        String("source length");
        reader_.Skip(2 * std::size_t{header_.intSize}, "line numbers");
        reader_.Skip(4, "upvalue, parameter, vararg and stack counts");
        Code();
        Constants();
        Nested(depth);
        Debug();
    }

    // Unlike 5.1, this order has one line number instead of two, and puts the debug parts before
    // the constants and the code last.
    void Function50(std::size_t depth)
    {
        String("source length");
        reader_.Skip(header_.intSize, "line number");
        reader_.Skip(4, "upvalue, parameter, vararg and stack counts");
        Debug();
        Constants();
        Nested(depth);
        Code();
    }

    // An int count of elements of at least `each` bytes, checked against what
    // is left. `what` names the count ("constant count").
    std::size_t Count(std::size_t each, std::string_view what)
    {
        const std::size_t at = reader_.Offset();
        const std::int64_t count = reader_.Signed(header_.intSize, what);
        if (count < 0)
            throw Error::At(ErrorKind::Chunk, at, "negative " + std::string(what) + " " + std::to_string(count));
        // Dividing avoids the overflow that count * each could have: with 20 bytes left and
        // elements of 8, at most 2 pass. Callers may therefore multiply the result by the same
        // element size.
        if (std::uint64_t(count) > reader_.Left() / each)
            throw Error::At(ErrorKind::Chunk, at, std::string(what) + " " + std::to_string(count) +
                                     " is more than the rest of the file holds (" +
                                     std::to_string(reader_.Left()) + " bytes)");
        return std::size_t(count);
    }

    // A string; `what` names its length field ("source length").
    void String(std::string_view what)
    {
        const std::size_t at = reader_.Offset();
        const std::uint64_t length = reader_.Unsigned(header_.sizeTSize, what);
        // Compared in 64 bits, before the cast to size_t could cut the length on a 32-bit build. A
        // length of 0 has no bytes after it.
        if (length > reader_.Left())
            throw Error::At(ErrorKind::Chunk, at, std::string(what) + " " + std::to_string(length) +
                                     " is more than the rest of the file holds (" +
                                     std::to_string(reader_.Left()) + " bytes)");
        reader_.Skip(std::size_t(length), "string");
    }

    void Code()
    {
        const std::size_t n = Count(header_.instructionSize, "instruction count");
        reader_.Skip(n * header_.instructionSize, "instructions");
    }

    void Constants()
    {
        const std::size_t n = Count(1, "constant count");
        for (std::size_t i = 0; i < n; ++i) {
            // Taken before the type byte is read, since errors, the visitor and singleAt_ all
            // refer to the tag's offset, not the value's.
            const std::size_t at = reader_.Offset();
            const std::uint8_t type = reader_.Byte("constant type");
            switch (type) {
            case TypeNil:
                break;
            case TypeBoolean:
                if (header_.version == 0x50)
                    throw Error::At(ErrorKind::Chunk, at, "boolean constant in a Lua 5.0 chunk");
                reader_.Skip(1, "boolean constant");
                break;
            case TypeNumber:
                // The number tagged at singleAt_ takes 4 bytes whatever numberSize_ says: with a
                // tag at 100 and a width of 8, the next constant starts at 105 instead of 109.
                reader_.Skip(at == singleAt_ ? 4 : numberSize_, "number constant");
                ++counts_.numberConstants;
                visitor_.Number(at);
                break;
            case TypeString:
                String("string constant length");
                break;
            default:
                throw Error::At(ErrorKind::Chunk, at, "unknown constant type " + std::to_string(type));
            }
        }
    }

    void Nested(std::size_t depth)
    {
        // A function takes at least a string length, a line and four bytes.
        const std::size_t n = Count(std::size_t{header_.sizeTSize} + header_.intSize + 4,
                                    "function count");
        for (std::size_t i = 0; i < n; ++i)
            Function(depth + 1);
    }

    void Debug()
    {
        const std::size_t intSize = header_.intSize;
        const std::size_t lines = Count(intSize, "line info count");
        reader_.Skip(lines * intSize, "line info");
        // A local is at least its name's length field and two ints, even when the name is empty.
        const std::size_t locals = Count(header_.sizeTSize + 2 * intSize, "local count");
        for (std::size_t i = 0; i < locals; ++i) {
            String("local name length");
            reader_.Skip(2 * intSize, "local scope");
        }
        const std::size_t upvalues = Count(header_.sizeTSize, "upvalue name count");
        for (std::size_t i = 0; i < upvalues; ++i)
            String("upvalue name length");
    }

    ByteReader reader_;
    ChunkCounts& counts_;
    // Refers into counts_, so the caller's ChunkCounts must outlive the reader and its header must
    // stay unchanged during the walk.
    const ChunkHeader& header_;
    NumberVisitor& visitor_;
    std::uint8_t numberSize_;
    std::size_t singleAt_;
};

// Lets CountChunk share the full walk, which calls its visitor without a test.
class NoVisitor final : public NumberVisitor {
public:
    void Number(std::size_t) override {}
};

class TagList final : public NumberVisitor {
public:
    explicit TagList(std::vector<std::size_t>& tags) : tags_(tags) {}
    void Number(std::size_t tag) override { tags_.push_back(tag); }

private:
    std::vector<std::size_t>& tags_;
};

} // namespace

// The reader updates walk.counts in place, so after an Error the result still holds the totals
// reached before it. Exceptions of other types pass through.
ChunkWalk WalkChunk(std::span<const std::uint8_t> bytes, std::uint8_t numberSize,
                    NumberVisitor& visitor, std::size_t singleAt)
{
    ChunkWalk walk;
    try {
        walk.counts.header = ReadChunkHeader(bytes);
        FunctionReader(bytes, walk.counts, visitor, numberSize, singleAt).MainFunction();
    } catch (const Error& error) {
        walk.error = error;
    }
    return walk;
}

// Uses the number width the header declares, where WalkChunk's caller chooses one.
ChunkCounts VisitChunk(std::span<const std::uint8_t> bytes, NumberVisitor& visitor)
{
    ChunkCounts counts;
    counts.header = ReadChunkHeader(bytes);
    FunctionReader(bytes, counts, visitor, counts.header.numberSize, NoOffset).MainFunction();
    return counts;
}

ChunkCounts CountChunk(std::span<const std::uint8_t> bytes)
{
    NoVisitor none;
    return VisitChunk(bytes, none);
}

ChunkLayout ReadChunk(std::span<const std::uint8_t> bytes)
{
    ChunkLayout layout;
    // The tags go straight into layout.numberTags as the reader moves forward, so they end up in
    // ascending order.
    TagList tags(layout.numberTags);
    const ChunkCounts counts = VisitChunk(bytes, tags);
    layout.header = counts.header;
    layout.functions = counts.functions;
    return layout;
}
