#include "BuildPrompt.h"

#include "Candidate.h"
#include "FormatValue.h"

#include <array>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Upper-case hex of `value`, at least eight digits.
void appendOffset(std::string& out, std::uint64_t value)
{
    std::array<char, 16> digits{};
    int count = 0;
    do {
        digits[count++] = HexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = count; i < 8; ++i)
        out += '0';
    while (count > 0)
        out += digits[--count];
}

// Four lines of eight cells; each cell two characters, then "  " or "\r\n".
void appendDump(std::string& out, std::span<const std::uint8_t> input, std::size_t b)
{
    const std::size_t n = input.size();
    for (std::size_t i = 0; i < 32; ++i) {
        // Cell i shows input offset b - 16 + i, when that lies in the input;
        // worked out without forming b + i, which wraps for offsets near the top.
        const bool inside = i >= 16 ? (b < n && i - 16 < n - b) : (b >= 16 - i && b - (16 - i) < n);
        if (!inside) {
            out += "--";
        } else {
            const std::uint8_t byte = input[b - 16 + i];
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 0xF];
        }
        out += (i % 8 == 7) ? "\r\n" : "  ";
    }
}

} // namespace

std::string BuildPrompt(std::span<const std::uint8_t> input, std::size_t b,
                        std::string_view decimalSeparator)
{
    std::string out;
    out.reserve(200);
    out += "Replace 0x";
    appendOffset(out, b);
    out += " : ";
    out += FormatValue(SingleAfterTag(input, b), decimalSeparator);
    out += " \r\n\r\n";
    appendDump(out, input, b);
    return out;
}
