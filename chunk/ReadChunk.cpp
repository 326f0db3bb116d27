#include "ReadChunk.h"

#include "ChunkStart.h"
#include "FunctionCodec.h"

#include <string>

// The 5.0 and 5.1 entry points of the window's conversions run on the reader
// of every version (FunctionCodec), read only: the header as ChunkHeader
// checks it, then the functions, with the number constants as wide as asked.

namespace {

// Hands each number constant to a NumberVisitor.
class VisitorObserver {
public:
    explicit VisitorObserver(NumberVisitor& visitor) : visitor_(visitor) {}
    void Number(std::size_t tag) { visitor_.Number(tag); }

private:
    NumberVisitor& visitor_;
};

ChunkStart startOf(const ChunkHeader& header, std::uint8_t numberSize)
{
    ChunkStart start;
    start.layout.version = header.version;
    start.layout.endian = header.littleEndian ? Endian::Little : Endian::Big;
    start.layout.intSize = header.intSize;
    start.layout.sizeTSize = header.sizeTSize;
    start.layout.instructionSize = header.instructionSize;
    start.layout.numberSize = numberSize;
    start.layout.integralNumbers = header.integralNumbers;
    start.functionAt = header.length;
    return start;
}

// Reads the functions after `counts.header`, counting into `counts` as far
// as they read; refuses bytes after the main function.
void readFunctions(std::span<const std::uint8_t> bytes, ChunkCounts& counts, NumberVisitor& visitor,
                   std::uint8_t numberSize, std::size_t singleAt)
{
    const ChunkStart start = startOf(counts.header, numberSize);
    NoSink none;
    VisitorObserver observer(visitor);
    CodecOptions options;
    options.singleAt = singleAt;
    FunctionCodec<NoSink, VisitorObserver> codec(bytes, start, start.layout, none, options, &observer);
    try {
        const std::size_t end = codec.MainFunction();
        counts.functions = codec.Counts().functions;
        counts.numberConstants = codec.Counts().floatConstants;
        if (end != bytes.size())
            throw Error::At(ErrorKind::Chunk, end,
                            std::to_string(bytes.size() - end) + " bytes after the main function");
    } catch (const Error&) {
        counts.functions = codec.Counts().functions;
        counts.numberConstants = codec.Counts().floatConstants;
        throw;
    }
}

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

ChunkWalk WalkChunk(std::span<const std::uint8_t> bytes, std::uint8_t numberSize,
                    NumberVisitor& visitor, std::size_t singleAt)
{
    ChunkWalk walk;
    try {
        walk.counts.header = ReadChunkHeader(bytes);
        readFunctions(bytes, walk.counts, visitor, numberSize, singleAt);
    } catch (const Error& error) {
        walk.error = error;
    }
    return walk;
}

ChunkCounts VisitChunk(std::span<const std::uint8_t> bytes, NumberVisitor& visitor)
{
    ChunkCounts counts;
    counts.header = ReadChunkHeader(bytes);
    readFunctions(bytes, counts, visitor, counts.header.numberSize, NoOffset);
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
    TagList tags(layout.numberTags);
    const ChunkCounts counts = VisitChunk(bytes, tags);
    layout.header = counts.header;
    layout.functions = counts.functions;
    return layout;
}
