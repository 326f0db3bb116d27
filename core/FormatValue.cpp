/*
 * Turns a single's bit pattern into text: infinities and NaNs return early by name, while other
 * values are widened to a double, printed by std::to_chars and rejoined around the caller's
 * separator.
 */
#include "FormatValue.h"

#include "SingleToDouble.h"

#include <array>
#include <bit>
#include <charconv>

std::string FormatValue(std::uint32_t singleBits, std::string_view decimalSeparator)
{
    const bool negative = (singleBits >> 31) != 0;
    // An exponent of all ones is no finite number; the fraction bits then tell NaN from infinity.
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
    // The point and eight decimals are the last nine characters: "1.50000000" has ten, so the
    // point is at 1.
    const std::size_t point = digits.size() - 9;
    out.reserve(digits.size() + decimalSeparator.size());
    out.append(digits.substr(0, point));
    out.append(decimalSeparator);
    out.append(digits.substr(point + 1));
    return out;
}
