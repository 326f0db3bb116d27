#include "WidenChunk.h"

#include "ByteOrder.h"
#include "Error.h"
#include "FormatValue.h"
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
        throw Error::At(ErrorKind::Conversion, header.numberSizeOffset + 1,
                        "numbers are integers (integral flag 1)");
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

// The single at `tag` + 1 in the chunk's byte order; the walk has checked
// that its bytes are there.
std::uint32_t singleAt(std::span<const std::uint8_t> chunk, std::size_t tag, bool littleEndian)
{
    return std::uint32_t(LoadUnsigned(chunk.data() + tag + 1, 4, littleEndian));
}

// Writes the widened chunk while the walk reads it: the bytes up to and with
// each constant's type byte copied, its single replaced by the double.
class WideningWriter final : public NumberVisitor {
public:
    WideningWriter(std::span<const std::uint8_t> chunk, std::size_t from, std::uint8_t* out,
                   bool littleEndian)
        : chunk_(chunk.data()), from_(from), out_(out), littleEndian_(littleEndian)
    {
    }

    void Number(std::size_t tag) override
    {
        const std::size_t copied = tag + 1 - from_;
        if (copied == 1) // constants one after another: only the type byte
            *out_ = chunk_[from_];
        else
            std::memcpy(out_, chunk_ + from_, copied);
        out_ += copied;
        const std::uint32_t single = std::uint32_t(LoadUnsigned(chunk_ + tag + 1, 4, littleEndian_));
        PutUnsigned(out_, WidenSingleBits(single), 8, littleEndian_);
        out_ += 8;
        from_ = tag + 5;
    }

    // Copies the rest after the last constant; returns the end of what was written.
    std::uint8_t* Finish(std::size_t size)
    {
        std::memcpy(out_, chunk_ + from_, size - from_);
        return out_ + (size - from_);
    }

private:
    const std::uint8_t* chunk_;
    std::size_t from_;
    std::uint8_t* out_;
    bool littleEndian_;
};

// Keeps the first constant and the last few the walk read.
class RecentTags final : public NumberVisitor {
public:
    static constexpr std::size_t Kept = 64;

    void Number(std::size_t tag) override
    {
        if (count_ == 0)
            first_ = tag;
        last_[count_ % Kept] = tag;
        ++count_;
    }

    [[nodiscard]] std::size_t Count() const { return count_; }
    [[nodiscard]] std::size_t First() const { return first_; }
    // The k-th from the last (0: the last), k < min(Count(), Kept).
    [[nodiscard]] std::size_t FromLast(std::size_t k) const { return last_[(count_ - 1 - k) % Kept]; }

private:
    std::size_t count_ = 0;
    std::size_t first_ = NoOffset;
    std::size_t last_[Kept] {};
};

class NoVisitor final : public NumberVisitor {
public:
    void Number(std::size_t) override {}
};

// The walk with 8-byte numbers goes wrong at the first constant left a single
// and stops soon after. Of the constants it read, the one that, read as a
// single instead, takes the walk further is that constant; tried from the
// last one back, as it is among the last few. NoOffset when none of the last
// RecentTags::Kept does (each trial is a whole walk).
std::size_t firstSingle(std::span<const std::uint8_t> chunk, const ChunkWalk& wide,
                        const RecentTags& tags)
{
    const std::size_t stopped = *wide.error->Offset();
    for (std::size_t k = 0; k < tags.Count() && k < RecentTags::Kept; ++k) {
        const std::size_t tag = tags.FromLast(k);
        NoVisitor none;
        const ChunkWalk trial = WalkChunk(chunk, 8, none, tag);
        if (!trial.error || *trial.error->Offset() > stopped)
            return tag;
    }
    return NoOffset;
}

[[noreturn]] void refuseSingle(std::span<const std::uint8_t> chunk, const ChunkHeader& header,
                               std::size_t tag)
{
    const std::uint32_t bits = singleAt(chunk, tag, header.littleEndian);
    throw Error::At(ErrorKind::Conversion, tag, "a number constant is still a single (" +
                              FormatValue(bits, ".") + ")");
}

} // namespace

ConvertedChunk WidenChunk(std::span<const std::uint8_t> chunk)
{
    const ChunkHeader header = ReadChunkHeader(chunk);
    requireFloatingPoint(header);
    if (header.numberSize != 4)
        throw Error::At(ErrorKind::Conversion, header.numberSizeOffset, "numbers are already 8 bytes");

    // One pass: the output is written as the chunk is read, into room for the
    // most constants the rest could hold (5 bytes each), then cut to size.
    // Room never written is never touched (a large buffer is mapped memory).
    const std::size_t mostConstants = (chunk.size() - header.length) / 5;
    ByteBuffer out(chunk.size() + 4 * mostConstants + (header.version == 0x50 ? 4 : 0));
    const std::size_t headerBytes = writeWideHeader(chunk, header, out.data());
    WideningWriter writer(chunk, header.length, out.data() + headerBytes, header.littleEndian);
    const ChunkCounts counts = VisitChunk(chunk, writer);
    out.resize(std::size_t(writer.Finish(chunk.size()) - out.data()));
    return {std::move(out), counts.numberConstants};
}

ConvertedChunk FixChunkHeader(std::span<const std::uint8_t> chunk)
{
    const ChunkHeader header = ReadChunkHeader(chunk);
    requireFloatingPoint(header);
    RecentTags read;
    const ChunkWalk wide = WalkChunk(chunk, 8, read);
    if (wide.error) {
        // Never converted at all: every constant still reads as a single.
        if (header.numberSize == 4) {
            RecentTags narrowTags;
            const ChunkWalk narrow = WalkChunk(chunk, 4, narrowTags);
            if (!narrow.error && narrowTags.Count() != 0)
                refuseSingle(chunk, header, narrowTags.First());
        }
        const std::size_t single = firstSingle(chunk, wide, read);
        if (single != NoOffset)
            refuseSingle(chunk, header, single);
        throw Error::At(ErrorKind::Conversion, *wide.error->Offset(),
                         "does not read with 8-byte numbers: " + wide.error->Message());
    }

    const std::size_t tags = wide.counts.numberConstants;
    const std::size_t growth = header.version == 0x50 ? 8 - std::size_t{header.numberSize} : 0;
    ConvertedChunk result{ByteBuffer(chunk.size() + growth), tags};
    std::uint8_t* out = result.bytes.data();
    out += writeWideHeader(chunk, header, out);
    std::memcpy(out, chunk.data() + header.length, chunk.size() - header.length);
    return result;
}
