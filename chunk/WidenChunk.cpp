#include "WidenChunk.h"

#include "BuildPrompt.h"
#include "ByteReader.h"
#include "ChunkError.h"
#include "HexOffset.h"
#include "ReadChunk.h"
#include "SingleToDouble.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Header checks shared by both conversions.
void requireFloatingPoint(const ChunkHeader& header)
{
    if (header.integralNumbers)
        throw ChunkError(header.numberSizeOffset + 1, "numbers are integers (integral flag 1)");
}

// Writes the header with number width 8 (and the double test number for 5.0)
// to `out`; returns the bytes written.
std::size_t writeWideHeader(std::span<const std::uint8_t> chunk, const ChunkHeader& header,
                            std::uint8_t* out)
{
    std::memcpy(out, chunk.data(), header.length);
    out[header.numberSizeOffset] = 8;
    if (header.version != 0x50)
        return header.length;
    PutUnsigned(out + header.testNumberOffset, DoubleTestNumberBits(), 8, header.littleEndian);
    return header.testNumberOffset + 8;
}

// The single at `tag` + 1 in the chunk's byte order.
std::uint32_t singleAt(std::span<const std::uint8_t> chunk, std::size_t tag, bool littleEndian)
{
    ByteReader reader(chunk, littleEndian);
    reader.Skip(tag + 1, "number constant");
    return std::uint32_t(reader.Unsigned(4, "number constant"));
}

// The walk with 8-byte numbers goes wrong at the first constant left a single
// and stops soon after. Of the constants it read, the one that, read as a
// single instead, takes the walk further is that constant; tried from the
// last one back, as it is among the last few. NoOffset when none of the last
// MaxTrials does (each trial is a whole walk).
std::size_t firstSingle(std::span<const std::uint8_t> chunk, const ChunkWalk& wide)
{
    constexpr std::size_t MaxTrials = 64;
    const std::size_t stopped = wide.error->Offset();
    const std::vector<std::size_t>& tags = wide.layout.numberTags;
    for (std::size_t k = 0; k < tags.size() && k < MaxTrials; ++k) {
        const std::size_t tag = tags[tags.size() - 1 - k];
        const ChunkWalk trial = WalkChunk(chunk, 8, tag);
        if (!trial.error || trial.error->Offset() > stopped)
            return tag;
    }
    return NoOffset;
}

[[noreturn]] void refuseSingle(std::span<const std::uint8_t> chunk, const ChunkHeader& header,
                               std::size_t tag)
{
    const std::uint32_t bits = singleAt(chunk, tag, header.littleEndian);
    throw ChunkError(tag, "a number constant is still a single (" +
                              FormatValue(bits, ".") + ")");
}

} // namespace

ConvertedChunk WidenChunk(std::span<const std::uint8_t> chunk)
{
    const ChunkHeader header = ReadChunkHeader(chunk);
    requireFloatingPoint(header);
    if (header.numberSize != 4)
        throw ChunkError(header.numberSizeOffset, "numbers are already 8 bytes");
    const ChunkLayout layout = ReadChunk(chunk);

    const std::size_t tags = layout.numberTags.size();
    const std::size_t growth = 4 * tags + (header.version == 0x50 ? 4 : 0);
    ConvertedChunk result{ByteBuffer(chunk.size() + growth), tags};
    std::uint8_t* out = result.bytes.data();
    out += writeWideHeader(chunk, header, out);
    std::size_t from = header.length;
    for (std::size_t tag : layout.numberTags) {
        std::memcpy(out, chunk.data() + from, tag + 1 - from);
        out += tag + 1 - from;
        const std::uint32_t single = singleAt(chunk, tag, header.littleEndian);
        PutUnsigned(out, WidenSingleBits(single), 8, header.littleEndian);
        out += 8;
        from = tag + 5;
    }
    std::memcpy(out, chunk.data() + from, chunk.size() - from);
    return result;
}

ConvertedChunk FixChunkHeader(std::span<const std::uint8_t> chunk)
{
    const ChunkHeader header = ReadChunkHeader(chunk);
    requireFloatingPoint(header);
    const ChunkWalk wide = WalkChunk(chunk, 8);
    if (wide.error) {
        // Never converted at all: every constant still reads as a single.
        if (header.numberSize == 4) {
            const ChunkWalk narrow = WalkChunk(chunk, 4);
            if (!narrow.error && !narrow.layout.numberTags.empty())
                refuseSingle(chunk, header, narrow.layout.numberTags.front());
        }
        const std::size_t single = firstSingle(chunk, wide);
        if (single != NoOffset)
            refuseSingle(chunk, header, single);
        throw ChunkError(wide.error->Offset(),
                         "does not read with 8-byte numbers: " + wide.error->Reason());
    }

    const std::size_t tags = wide.layout.numberTags.size();
    const std::size_t growth = header.version == 0x50 ? 8 - std::size_t{header.numberSize} : 0;
    ConvertedChunk result{ByteBuffer(chunk.size() + growth), tags};
    std::uint8_t* out = result.bytes.data();
    out += writeWideHeader(chunk, header, out);
    std::memcpy(out, chunk.data() + header.length, chunk.size() - header.length);
    return result;
}
