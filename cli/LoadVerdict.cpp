/*
 * Compares a chunk's layout with the host's and puts into words what stock Lua of the chunk's
 * version refuses. One function gathers the phrases in a fixed order and notes whether converting
 * can remove the differences; the plain list and the full sentence both come from it, so they
 * agree. An empty list means that the chunk loads. The fields compared depend on the version byte,
 * where 0x51 stands for Lua 5.1.
 */
#include "LoadVerdict.h"

#include "TargetOption.h"

#include <vector>

namespace {

std::string endianName(Endian endian)
{
    return endian == Endian::Little ? "little" : "big";
}

std::string fieldsName(const Layout& layout)
{
    const auto& w = layout.fieldWidths;
    return std::to_string(w[0]) + ", " + std::to_string(w[1]) + ", " + std::to_string(w[2]) +
           ", " + std::to_string(w[3]);
}

// Adds a phrase only when the two values differ: "size_t" with 4 and 8 gives "size_t 4 (here 8)".
void differ(std::vector<std::string>& found, const std::string& name, unsigned chunk,
            unsigned host, const std::string& unit = "")
{
    if (chunk != host)
        found.push_back(name + " " + std::to_string(chunk) + unit + " (here " +
                        std::to_string(host) + ")");
}

} // namespace

namespace {

// What the loader refuses; `convertible` false where convert cannot change it.
std::vector<std::string> refusals(const Layout& chunk, const Layout& host, bool& convertible)
{
    const std::uint8_t v = chunk.version;
    std::vector<std::string> refused;
    if (v != 0x50 && chunk.endian != host.endian)
        refused.push_back(endianName(chunk.endian) + "-endian (here " + endianName(host.endian) + ")");
    // The header of Lua 5.4 no longer holds the sizes of int and size_t, so its loader cannot
    // refuse them.
    if (v != 0x54) {
        differ(refused, "int", chunk.intSize, host.intSize);
        differ(refused, "size_t", chunk.sizeTSize, host.sizeTSize);
    }
    differ(refused, "instruction", chunk.instructionSize, host.instructionSize);
    convertible = true;
    // Of these versions only 5.0 writes the widths of the instruction fields into its header.
    if (v == 0x50 && chunk.fieldWidths != host.fieldWidths) {
        refused.push_back("instruction fields " + fieldsName(chunk) + " (here " + fieldsName(host) + ")");
        convertible = false;
    }
    // Only the 5.1 and 5.2 headers have a flag for integral numbers. As with the field widths, one
    // such difference settles the verdict for the whole chunk, even if the others could be
    // converted.
    if ((v == 0x51 || v == 0x52) && chunk.integralNumbers != host.integralNumbers) {
        refused.push_back(chunk.integralNumbers ? "integer numbers (here floating-point)"
                                                : "floating-point numbers (here integers)");
        convertible = false;
    }
    differ(refused, "numbers", chunk.numberSize, host.numberSize, " bytes");
    if (v >= 0x53)
        differ(refused, "integers", chunk.integerSize, host.integerSize, " bytes");
    return refused;
}

} // namespace

std::vector<std::string> LoadRefusals(const Layout& chunk, const Layout& host)
{
    bool convertible = true;
    return refusals(chunk, host, convertible);
}

std::string LoadVerdict(const Layout& chunk, const Layout& host)
{
    const std::uint8_t v = chunk.version;
    const std::string stock = "stock Lua " + VersionName(v) + " here ";
    // Mentioned only when the chunk loads; a 5.0 chunk refused for another reason gets no word on
    // its byte order.
    const bool swapped = v == 0x50 && chunk.endian != host.endian;
    bool convertible = true;
    const std::vector<std::string> refused = refusals(chunk, host, convertible);
    if (refused.empty())
        return stock + "loads it" +
               (swapped ? " (" + endianName(chunk.endian) + "-endian: its loader swaps the bytes)" : "");
    std::string text = stock + "refuses it: ";
    for (std::size_t i = 0; i < refused.size(); ++i)
        text += (i > 0 ? ", " : "") + refused[i];
    text += convertible ? "; tarnwick-cli convert makes it loadable"
                        : "; tarnwick-cli convert cannot change that";
    return text;
}
