// Builds the prompt for an offset and a separator taken from the fuzz input
// and takes the text apart again: head line, offset, value, 32-cell dump.
//
// Input layout:
//   [0]     bit 0: decimal comma; bits 1..3: how the offset is chosen (OffsetFrom)
//   [1..9)  eight bytes, little-endian, for the offset
//   rest    the file the prompt is about

#include "FuzzSupport.h"

#include "BuildPrompt.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include <locale.h> // newlocale (POSIX)
#include <stdlib.h> // strtod_l (POSIX)

namespace {

// Mostly offsets inside the input; also just past its end, anywhere in the
// 64-bit range, at its very top (where b - 16 + i wraps) and around 2^32.
std::size_t OffsetFrom(unsigned mode, std::uint64_t raw, std::size_t n)
{
    constexpr std::size_t top = std::numeric_limits<std::size_t>::max();
    switch (mode) {
    case 4: return n + raw % 64;
    case 5: return static_cast<std::size_t>(raw);
    case 6: return top - raw % 64;
    case 7: return static_cast<std::size_t>(raw & 0xFFFFFFFFFull);
    default: return static_cast<std::size_t>(raw % (std::uint64_t{n} + 1));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value part: INF/NAN with the sign of the bits, else an optional '-' (exactly
// when the sign bit is set), an integer part without leading zeros, the
// separator and eight decimals, within half a unit of the eighth decimal.
void CheckValue(std::string_view value, std::uint32_t bits, std::string_view separator)
{
    const bool negative = (bits >> 31) != 0;
    if ((bits & 0x7F800000u) == 0x7F800000u) {
        std::string want = negative ? "-" : "";
        want += IsNanBits(bits) ? "NAN" : "INF";
        FUZZ_REQUIRE(value == want);
        return;
    }

    std::size_t at = 0;
    FUZZ_REQUIRE(negative == (!value.empty() && value[0] == '-'));
    if (negative)
        ++at;
    const std::size_t intStart = at;
    while (at < value.size() && IsDigit(value[at]))
        ++at;
    const std::size_t intDigits = at - intStart;
    FUZZ_REQUIRE(intDigits >= 1 && intDigits <= 39);
    FUZZ_REQUIRE(intDigits == 1 || value[intStart] != '0');
    FUZZ_REQUIRE(value.substr(at, separator.size()) == separator);
    at += separator.size();
    FUZZ_REQUIRE(value.size() - at == 8);
    for (; at < value.size(); ++at)
        FUZZ_REQUIRE(IsDigit(value[at]));

    // Back to a number in the "C" locale, with the separator swapped for '.'.
    std::string text(value.substr(0, intStart + intDigits));
    text += '.';
    text += value.substr(value.size() - 8);
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    FUZZ_REQUIRE(cLocale != nullptr);
    char* end = nullptr;
    const double parsed = strtod_l(text.c_str(), &end, cLocale);
    FUZZ_REQUIRE(end == text.c_str() + text.size());

    const double exact = static_cast<double>(std::bit_cast<float>(bits));
    FUZZ_REQUIRE(std::signbit(parsed) == negative);
    // Half a unit of the eighth decimal, plus what strtod's own rounding may add.
    const long double error = std::fabs(static_cast<long double>(parsed) - exact);
    const long double bound =
        (0.5e-8L + (std::fabs(static_cast<long double>(exact)) + 1e-8L) * 0x1p-53L) *
        (1 + 1e-12L);
    FUZZ_REQUIRE(error <= bound);
}

constexpr char Hex[] = "0123456789ABCDEF";

// "Replace 0x", the offset in upper-case hex with at least eight digits, " : ".
std::string ExpectedHead(std::size_t offset)
{
    std::string digits;
    for (std::size_t rest = offset; rest != 0; rest >>= 4)
        digits.insert(digits.begin(), Hex[rest & 0xF]);
    if (digits.size() < 8)
        digits.insert(0, 8 - digits.size(), '0');
    return "Replace 0x" + digits + " : ";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string_view separator = (flags & 1) ? "," : ".";
    std::uint64_t raw = 0;
    for (std::size_t k = 0; k < 8; ++k)
        if (1 + k < size)
            raw |= std::uint64_t{data[1 + k]} << (8 * k);
    const std::span<const std::uint8_t> input =
        size > 9 ? std::span<const std::uint8_t>(data + 9, size - 9)
                 : std::span<const std::uint8_t>();
    const std::size_t n = input.size();
    const std::size_t b = OffsetFrom((flags >> 1) & 7, raw, n);

    const std::string prompt = BuildPrompt(input, b, separator);
    const std::string_view p = prompt;

    const std::string head = ExpectedHead(b);
    FUZZ_REQUIRE(p.substr(0, head.size()) == head);
    std::size_t at = head.size();
    const std::size_t valueEnd = p.find(" \r\n\r\n", at);
    FUZZ_REQUIRE(valueEnd != std::string_view::npos);
    const std::string_view value = p.substr(at, valueEnd - at);
    FUZZ_REQUIRE(value.find_first_of(" \r\n") == std::string_view::npos);
    CheckValue(value, SingleAfter(input, b), separator);
    at = valueEnd + 5;

    // Cell i shows input offset b - 16 + i, or "--" where that is outside.
    for (int i = 0; i < 32; ++i) {
        const __int128 offset = static_cast<__int128>(b) - 16 + i;
        FUZZ_REQUIRE(at + 2 <= p.size());
        const std::string_view cell = p.substr(at, 2);
        if (offset < 0 || offset >= static_cast<__int128>(n)) {
            FUZZ_REQUIRE(cell == "--");
        } else {
            const std::uint8_t byte = input[static_cast<std::size_t>(offset)];
            FUZZ_REQUIRE(cell[0] == Hex[byte >> 4] && cell[1] == Hex[byte & 0xF]);
        }
        at += 2;
        const std::string_view gap = (i % 8 == 7) ? "\r\n" : "  ";
        FUZZ_REQUIRE(p.substr(at, 2) == gap);
        at += 2;
    }
    FUZZ_REQUIRE(at == p.size());
    return 0;
}
