/*
 * Parses 32-bit integers from text, in decimal or in hexadecimal after $, x or 0x. TryStrToInt
 * skips leading spaces and picks the parser by prefix; a failure comes back as nullopt, which
 * StrToInt turns into an Exception.
 */
#include "StrToInt.h"

#include "Exception.h"

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(QStringView digits)
{
    // Eight digits fill the 32 bits, so the shift below never pushes a digit out; leading zeros
    // count towards the eight.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (QChar c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | std::uint32_t(digit);
    }
    return std::int32_t(value); // a 32-bit pattern: $FFFFFFFF is -1
}

std::optional<std::int32_t> parseDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The magnitude is built as a positive 64-bit number, so -2147483648 fits. Testing the limit
    // after each digit ends a long input before the value can overflow.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        value = value * 10 + (u - '0');
        if (value > limit)
            return std::nullopt;
    }
    return std::int32_t(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> TryStrToInt(const QString& text)
{
    QStringView rest(text);
    while (!rest.isEmpty() && rest[0] == u' ')
        rest = rest.mid(1);

    // A sign before a prefix is rejected: "-$10" reaches parseDecimal, which fails on the $.
    if (rest.startsWith(u'$') || rest.startsWith(u'x', Qt::CaseInsensitive))
        return parseHex(rest.mid(1));
    if (rest.startsWith(u"0x", Qt::CaseInsensitive))
        return parseHex(rest.mid(2));
    return parseDecimal(rest);
}

std::int32_t StrToInt(const QString& text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
}
