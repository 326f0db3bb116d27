/*
 * Parses an integer typed as decimal or hex. After leading spaces, the prefix alone picks the
 * parser, and each parser rejects the whole text at the first character it cannot use. TryStrToInt
 * reports failure as an empty optional; StrToInt wraps it and throws instead.
 */
#include "StrToInt.h"

#include "Error.h"

#include <cstddef>
#include <string>

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(std::string_view digits)
{
    // Eight digits fill the 32 bits exactly, so the shift below never pushes a digit out.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | std::uint32_t(digit);
    }
    return std::int32_t(value); // a 32-bit pattern: $FFFFFFFF is -1
}

std::optional<std::int32_t> parseDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        if (value > limit)
            return std::nullopt;
    }
    return std::int32_t(negative ? -value : value);
}

// `prefix` is lower case; only its letters match in either case (a control
// byte such as 0x10 is no '0').
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char p = prefix[i];
        const bool letter = p >= 'a' && p <= 'z';
        if (text[i] != p && !(letter && text[i] == char(p - 'a' + 'A')))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    while (!text.empty() && text[0] == ' ')
        text.remove_prefix(1);

    // A sign is only handled by parseDecimal, so "-$10" goes there and is rejected at the "$".
    if (!text.empty() && text[0] == '$')
        return parseHex(text.substr(1));
    if (startsWithNoCase(text, "x"))
        return parseHex(text.substr(1));
    if (startsWithNoCase(text, "0x"))
        return parseHex(text.substr(2));
    return parseDecimal(text);
}

std::int32_t StrToInt(std::string_view text)
{
    // Tests whether there is a value, not the value itself, so "0" is returned as 0 and does not
    // throw.
    if (const auto value = TryStrToInt(text))
        return *value;
    throw Error(ErrorKind::Value, "'" + std::string(text) + "' is not a valid integer value");
}
