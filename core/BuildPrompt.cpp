#include "BuildPrompt.h"

#include "SingleToDouble.h"

#include <array>
#include <bit>
#include <charconv>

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

std::uint32_t SingleAfterTag(std::span<const std::uint8_t> input, std::size_t b) noexcept
{
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (b >= input.size() || input.size() - b - 1 <= k)
            break;
        bits |= std::uint32_t{input[b + 1 + k]} << (8 * k);
    }
    return bits;
}

std::string FormatValue(std::uint32_t singleBits, std::string_view decimalSeparator)
{
    const bool negative = (singleBits >> 31) != 0;
    if ((singleBits & 0x7F800000u) == 0x7F800000u) {
        std::string special = negative ? "-" : "";
        special += (singleBits & 0x7FFFFFu) ? "NAN" : "INF";
        return special;
    }

    // The largest single needs 39 integer digits; with sign, point and eight
    // decimals that is well under 64 characters.
    std::array<char, 64> text{};
    const double value = std::bit_cast<double>(WidenSingleBits(singleBits));
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::fixed, 8);
    const std::string_view digits(text.data(), std::size_t(result.ptr - text.data()));

    std::string out;
    const std::size_t point = digits.size() - 9;
    out.reserve(digits.size() + decimalSeparator.size());
    out.append(digits.substr(0, point));
    out.append(decimalSeparator);
    out.append(digits.substr(point + 1));
    return out;
}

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
