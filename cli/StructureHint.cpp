#include "StructureHint.h"

#include "ChunkHeader.h"
#include "ConvertChunk.h"
#include "Error.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where the chunk starts: after a first line starting with '#', which lua skips.
std::size_t chunkStart(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes[0] != '#')
        return 0;
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != '\n')
        ++at;
    return at < bytes.size() ? at + 1 : at;
}

// The 5.0 header's test number, 3.14159265358979323846E7, as a double's bits.
constexpr std::uint64_t DoubleTestNumber = 0x417DF5E7689309B6ULL;

// Whether a 5.0 or 5.1 chunk whose header says 4-byte numbers reads whole
// with its header saying 8 (and 5.0's test number the double one).
bool readsWithDoubles(std::span<const std::uint8_t> bytes, const Layout& layout)
{
    const std::size_t start = chunkStart(bytes);
    const std::size_t widthAt = start + (layout.version == 0x50 ? 13 : 10);
    if (bytes.size() < widthAt + 5)
        return false;
    std::vector<std::uint8_t> wide(bytes.begin(), bytes.end());
    wide[widthAt] = 8;
    if (layout.version == 0x50) {
        std::uint8_t test[8];
        for (int i = 0; i < 8; ++i) {
            const int shift = 8 * (layout.endian == Endian::Little ? i : 7 - i);
            test[i] = std::uint8_t(DoubleTestNumber >> shift);
        }
        wide.erase(wide.begin() + std::ptrdiff_t(widthAt + 1),
                   wide.begin() + std::ptrdiff_t(widthAt + 5));
        wide.insert(wide.begin() + std::ptrdiff_t(widthAt + 1), test, test + 8);
    }
    try {
        return InspectChunk(wide).trailingBytes == 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string StructureHint(std::span<const std::uint8_t> bytes, Command command)
{
    try {
        if (ClassifyChunk(bytes) != ChunkKind::Lua)
            return {};
        const Layout layout = ReadLayout(bytes);
        if ((layout.version != 0x50 && layout.version != 0x51) || layout.numberSize != 4 ||
            layout.integralNumbers)
            return {};
        if (readsWithDoubles(bytes, layout))
            return " (its number constants are 8 bytes already: try fix-header)";
        // The scan asks at every byte 3; it reads no structure, so it is told as that.
        return std::string(" (the structure does not read it; ") +
               (command == Command::Widen ? "" : "widen ") +
               "--answers ask asks at each byte 3, as the window does)";
    } catch (const std::exception&) {
        return {};
    }
}

void RefuseEightByteNumbers(std::span<const std::uint8_t> bytes)
{
    if (ClassifyChunk(bytes) != ChunkKind::Lua)
        return;
    Layout layout;
    try {
        layout = ReadLayout(bytes);
    } catch (const std::exception&) {
        return; // not even the header reads
    }
    std::optional<std::size_t> widthAt; // where the header's number width is (5.0, 5.1)
    try {
        widthAt = ReadChunkHeader(bytes).numberSizeOffset;
    } catch (const std::exception&) {
    }
    const auto refuse = [&](const std::string& reason) {
        throw widthAt ? Error::At(ErrorKind::Conversion, *widthAt, reason)
                      : Error(ErrorKind::Conversion, reason);
    };
    bool reads = true;
    try {
        (void)InspectChunk(bytes);
    } catch (const std::exception&) {
        reads = false;
    }
    if (reads && layout.numberSize == 8)
        refuse("numbers are already 8 bytes: the window's scan would break the chunk; "
               "nothing written");
    if (!reads && (layout.version == 0x50 || layout.version == 0x51) && layout.numberSize == 4 &&
        !layout.integralNumbers && readsWithDoubles(bytes, layout))
        refuse("its number constants are 8 bytes already: the window's scan would break the "
               "chunk; try fix-header");
}
