/*
 * Reads a compiled Lua chunk and rewrites it for another layout of the same Lua version. Each
 * conversion reads the chunk's start, settles the layout that can really be written, and then
 * either passes the bytes through unchanged or runs a FunctionCodec that reads and writes in a
 * single pass. Inspection drives the same codec with a sink that drops everything, so it meets the
 * same read errors. One ConvertChunk holds the whole output in memory; the other hands it to a
 * drain piece by piece and can start before all the input is in.
 */
#include "ConvertChunk.h"

#include "ChunkStart.h"
#include "FunctionCodec.h"

#include <algorithm>
#include <string>

namespace {

std::string versionName(std::uint8_t version)
{
    // The version byte holds one digit per half: 0x51 gives 5 and 1, so "Lua 5.1".
    return "Lua " + std::to_string(version >> 4) + "." + std::to_string(version & 0xF);
}

// `target` with the fields that the chunk's version does not have, or that a
// conversion keeps (5.0's instruction field widths), taken from `input`;
// throws Error (ErrorKind::Conversion) for a target that cannot be written.
Layout effectiveTarget(const ChunkStart& start, Layout target)
{
    const Layout& input = start.layout;
    if (target.version != input.version)
        throw Error(ErrorKind::Conversion, "the target layout is for " + versionName(target.version) +
                                               ", the chunk is " + versionName(input.version));
    target.fieldWidths = input.fieldWidths;
    // A 5.4 target keeps the input's int and size_t sizes, whatever the caller set.
    if (input.version == 0x54) {
        target.intSize = input.intSize;
        target.sizeTSize = input.sizeTSize;
    }
    // Copied so that a caller's value for a field these versions lack can't count as a difference
    // when the layouts are compared.
    if (input.version < 0x53)
        target.integerSize = input.integerSize;
    if (input.version != 0x51 && input.version != 0x52)
        target.integralNumbers = input.integralNumbers;
    // Checked after the fields above are settled, so a size the caller set but the input overrides
    // is not refused. The first bad size is the one reported.
    for (const auto& [size, what] : {std::pair{target.intSize, "int"}, {target.sizeTSize, "size_t"},
                                     {target.instructionSize, "Instruction"},
                                     {target.numberSize, "lua_Number"}, {target.integerSize, "lua_Integer"}})
        if (size != 4 && size != 8)
            throw Error(ErrorKind::Conversion, std::string("the target's size of ") + what + " is " +
                                                   std::to_string(size) + ", not 4 or 8");
    // Can differ only for 5.1 and 5.2, since other versions took the input's flag above.
    if (target.integralNumbers != input.integralNumbers) {
        // The flag follows the 4 signature bytes and 7 one-byte fields; after a 10-byte '#' line
        // it is at offset 21.
        const std::size_t flagAt = start.prefixBytes + 11;
        throw Error::At(ErrorKind::Conversion, flagAt,
                        input.integralNumbers
                            ? "numbers are integers (integral flag 1): they cannot become floating-point"
                            : "numbers are floating-point: they cannot become integers (integral flag 1)");
    }
    return target;
}

ChunkSummary summaryOf(const ChunkStart& start, const FunctionCounts& counts, std::size_t end,
                       std::size_t size)
{
    ChunkSummary summary;
    summary.layout = start.layout;
    summary.prefixBytes = start.prefixBytes;
    summary.functions = counts.functions;
    summary.floatConstants = counts.floatConstants;
    summary.integerConstants = counts.integerConstants;
    // `end` is the input offset just past the main function: with 1000 bytes and an end of 990, 10
    // trail.
    summary.trailingBytes = size - end;
    return summary;
}

ChunkSummary inspect(std::span<const std::uint8_t> bytes, const ChunkStart& start,
                     ChunkSource* source = nullptr)
{
    NoSink none;
    // The input's own layout serves as the target, as nothing is written.
    FunctionCodec<NoSink> codec(bytes, start, start.layout, none, {}, nullptr, source);
    const std::size_t end = codec.MainFunction();
    return summaryOf(start, codec.Counts(), end, bytes.size());
}

// Writes the chunk `bytes` converted to `result.target` into `out`, in one
// pass, and what it read into `result.input`.
void convertInto(std::span<const std::uint8_t> bytes, const ChunkStart& start, const ConvertOptions& options,
                 ChunkSink& out, ConvertedLayout& result, ChunkSource* source = nullptr)
{
    // The output's order is fixed by these calls: the '#' line as it was, a newly written header,
    // the functions, then the trailing bytes.
    out.Copy(bytes.data(), start.prefixBytes);
    WriteChunkHeader(result.target, start.mainUpvalues, out);
    FunctionCodec<ChunkSink> codec(bytes, start, result.target, out, {options.exact, &result.rounded}, nullptr,
                                   source);
    const std::size_t end = codec.MainFunction();
    // The codec waits only for what it reads, and the copy below takes bytes straight from the
    // span, so the rest must be in first.
    if (source)
        (void)source->Ready(bytes.size());
    out.Copy(bytes.data() + end, bytes.size() - end);
    result.input = summaryOf(start, codec.Counts(), end, bytes.size());
}

} // namespace

// Looks at the signature only, so a chunk called Lua here can still fail to read. An input that is
// nothing but a '#' line is NotAChunk, not Empty.
ChunkKind ClassifyChunk(std::span<const std::uint8_t> bytes) noexcept
{
    if (bytes.empty())
        return ChunkKind::Empty;
    bool noLineEnd = false;
    const std::span<const std::uint8_t> rest = bytes.subspan(CommentLineLength(bytes, noLineEnd));
    if (rest.size() >= 3 && rest[0] == 0x1B && rest[1] == 0x4C && rest[2] == 0x4A)
        return ChunkKind::LuaJit;
    if (rest.size() >= 4 && rest[0] == 0x1B && rest[1] == 0x4C && rest[2] == 0x75 && rest[3] == 0x61)
        return ChunkKind::Lua;
    return ChunkKind::NotAChunk;
}

Layout ReadLayout(std::span<const std::uint8_t> bytes)
{
    return ReadChunkStart(bytes).layout;
}

ChunkSummary InspectChunk(std::span<const std::uint8_t> bytes)
{
    return inspect(bytes, ReadChunkStart(bytes));
}

ConvertedLayout ConvertChunk(std::span<const std::uint8_t> bytes, const Layout& target,
                             const ConvertOptions& options)
{
    const ChunkStart start = ReadChunkStart(bytes);
    ConvertedLayout result;
    result.target = effectiveTarget(start, target);
    // Even with nothing to change, the chunk is read through first, so a broken one throws instead
    // of being returned as a copy.
    if (result.target == start.layout) {
        result.input = inspect(bytes, start);
        result.bytes.assign(bytes.begin(), bytes.end());
        result.unchanged = true;
        return result;
    }

    // One pass into room for the largest output: no field grows more than
    // twice (4 to 8 bytes), the prefix and the trailing bytes are copies.
    result.bytes.resize(2 * bytes.size() + MaxHeaderBytes);
    // For 1000 input bytes the room is 2048; a put beyond it throws, and the resize below trims to
    // what was written.
    ChunkSink out(result.bytes, result.target.endian == Endian::Little);
    convertInto(bytes, start, options, out, result);
    result.bytes.resize(out.Written());
    return result;
}

std::span<const std::uint8_t> ChunkStartBytes(std::span<const std::uint8_t> bytes, ChunkSource& source)
{
    // Ready may not be asked for more than the input's size, hence the minimum for short inputs.
    const std::size_t in = source.Ready(std::min(bytes.size(), StartBytes));
    // A first line that starts with '#' may be of any length.
    if (in > 0 && bytes[0] == '#')
        return bytes.first(source.Ready(bytes.size()));
    return bytes.first(in);
}

ConvertedLayout ConvertChunk(std::span<const std::uint8_t> bytes, const Layout& target,
                             const ConvertOptions& options, ChunkDrain& drain, ChunkSource* source)
{
    const ChunkStart start = ReadChunkStart(source ? ChunkStartBytes(bytes, *source) : bytes);
    ConvertedLayout result;
    result.target = effectiveTarget(start, target);
    // Building the sink already asks the drain for room, so a bad header or target throws before
    // the drain is called. While converting, the drain may have taken pieces by the time a later
    // read throws.
    ChunkSink out(drain, result.target.endian == Endian::Little);
    if (result.target == start.layout) {
        // Read whole first: a chunk that does not read hands nothing out.
        result.input = inspect(bytes, start, source);
        if (source)
            (void)source->Ready(bytes.size());
        out.Copy(bytes.data(), bytes.size());
        result.unchanged = true;
    } else {
        convertInto(bytes, start, options, out, result, source);
    }
    // Hands over what is still in the sink's last room; without it the output would lack its end.
    // It is not reached when something throws.
    out.Finish();
    return result;
}
