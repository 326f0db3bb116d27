// Offset text to a 32-bit integer: decimal or "$"/"x"/"0x" hex, leading
// spaces only, nothing after the digits.
#include "Error.h"
#include "StrToInt.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// One text and its outcome. The name also ends up in the test's name, so it must be unique, with
// letters and digits only.
struct Case {
    const char* name;
    std::string text;
    std::optional<std::int32_t> value; // empty: rejected
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name << " \"" << c.text << "\"";
}

const Case Cases[] = {
    // The forms users type most, each way round.
    {"LeadingSpace", std::string(" 12"), 12},
    {"Negative", std::string("-5"), -5},
    {"DollarHex", std::string("$1F"), 31},
    {"ZeroXHex", std::string("0x1F"), 31},
    {"TrailingSpace", std::string("12 "), std::nullopt},
    {"Fraction", std::string("1.5"), std::nullopt},
    {"Letters", std::string("abc"), std::nullopt},

    // Decimal range and signs.
    {"Max", std::string("2147483647"), Max32},
    {"Min", std::string("-2147483648"), Min32},
    {"AboveMax", std::string("2147483648"), std::nullopt},
    {"BelowMin", std::string("-2147483649"), std::nullopt},
    {"PlusSignedMaxPlusOne", std::string("+2147483648"), std::nullopt},
    {"FarAboveMax", std::string("99999999999999999999999999"), std::nullopt},
    {"PlusSign", std::string("+7"), 7},
    {"MinusZero", std::string("-0"), 0},
    {"Zero", std::string("0"), 0},
    {"LeadingZeros", std::string("00012"), 12},
    {"ManyLeadingZeros", std::string("0000000000000000000012"), 12},
    {"MinWithLeadingZeros", std::string("-000000000002147483648"), Min32},
    {"SignAlone", std::string("-"), std::nullopt},
    {"PlusAlone", std::string("+"), std::nullopt},
    {"TwoSigns", std::string("--5"), std::nullopt},
    {"SpaceAfterSign", std::string("- 5"), std::nullopt},
    {"SpaceInside", std::string("1 2"), std::nullopt},
    {"ManyLeadingSpaces", std::string("      42"), 42},
    {"SpacesThenMinus", std::string("  -5"), -5},
    {"SpacesThenPlus", std::string(" +5"), 5},
    {"SpacesThenMin", std::string(" -2147483648"), Min32},

    // Hexadecimal: up to eight digits, a 32-bit pattern.
    {"HexAllOnes", std::string("$FFFFFFFF"), -1},
    {"HexSignBit", std::string("$80000000"), Min32},
    {"HexMax", std::string("$7FFFFFFF"), Max32},
    {"HexNineDigits", std::string("$123456789"), std::nullopt},
    {"HexNineDigitsLeadingZero", std::string("$000000001"), std::nullopt},
    {"HexEightDigitsLeadingZeros", std::string("$0000001f"), 31},
    {"DollarAlone", std::string("$"), std::nullopt},
    {"ZeroXAlone", std::string("0x"), std::nullopt},
    {"XAlone", std::string("x"), std::nullopt},
    {"NegativeHex", std::string("-$1"), std::nullopt},
    {"HexThenSign", std::string("$-1"), std::nullopt},
    {"UpperXMixedDigits", std::string("X1f"), 31},
    {"LowerX", std::string("x1F"), 31},
    {"UpperZeroX", std::string("0X1F"), 31},
    {"ZeroXNineDigits", std::string("0x123456789"), std::nullopt},
    {"ZeroXEightDigits", std::string("0xFFFFFFFF"), -1},
    {"SpacesThenHex", std::string("  $10"), 16},
    {"SpaceAfterDollar", std::string("$ 1"), std::nullopt},
    {"HexTrailingSpace", std::string("$1 "), std::nullopt},
    {"HexNonDigit", std::string("$1G"), std::nullopt},
    {"DoublePrefix", std::string("0x$1"), std::nullopt},
    {"ZeroDollar", std::string("0$1"), std::nullopt},
    // Only '0' starts "0x": a byte that looks like it with its case bit set does not.
    {"ControlByteBeforeX", std::string("\x10x1F"), std::nullopt},
    {"ControlByteBeforeUpperX", std::string("\x10X1F"), std::nullopt},

    // Nothing, or blanks that are not spaces.
    {"Empty", std::string(), std::nullopt},
    {"OnlySpaces", std::string("   "), std::nullopt},
    {"LeadingTab", std::string("\t5"), std::nullopt},
    {"LeadingNewline", std::string("\n5"), std::nullopt},
    {"LeadingNoBreakSpace", std::string("\u00A05"), std::nullopt},
    {"LeadingIdeographicSpace", std::string("\u30005"), std::nullopt},

    // Digits of other scripts are not digits here.
    {"FullWidthDigits", std::string("\uFF11\uFF12"), std::nullopt},
    {"ArabicIndicDigits", std::string("\u0661\u0662"), std::nullopt},
    {"FullWidthHexDigit", std::string("$\uFF21"), std::nullopt},
    {"FullWidthMinus", std::string("\uFF0D5"), std::nullopt},
    {"FullWidthDollar", std::string("\uFF041"), std::nullopt},
};

class StrToIntCase : public testing::TestWithParam<Case> {};

TEST_P(StrToIntCase, AcceptsOrRejects)
{
    const Case& c = GetParam();
    // Both entry points must agree on every row: this one reports a rejection as an empty
    // optional, the other by throwing Error.
    EXPECT_EQ(TryStrToInt(c.text), c.value);
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    // Caught by hand because the message is checked too, not just the type of the exception.
    try {
        (void)StrToInt(c.text);
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), "'" + c.text + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StrToIntCase, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The message quotes the text as typed, blanks and all, and takes no part of
// it as a placeholder.
TEST(StrToIntMessage, QuotesTheOriginalText)
{
    // "%1" and "%1%2 x" would come out changed if the text were run through placeholder
    // substitution after being inserted.
    for (const std::string text : {"abc", "  12 ", "%1", "%1%2 x", "'q'", "caf\u00E9 \u6587"}) {
        try {
            (void)StrToInt(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
        }
    }
}

// The sweeps use these plain range checks as their own reference, so the expected results depend
// neither on the parser under test nor on the locale.
bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Gives 0 to 15, or -1 for anything that is not an ASCII hex digit. Callers test for >= 0, because
// 0 is a valid digit value.
int asciiHexValue(char32_t c)
{
    if (isAsciiDigit(c))
        return c - U'0';
    if (c >= U'a' && c <= U'f')
        return c - U'a' + 10;
    if (c >= U'A' && c <= U'F')
        return c - U'A' + 10;
    return -1;
}

// One character of the Basic Multilingual Plane as the text field gives it: UTF-8.
std::string character(char32_t c)
{
    // One byte, including U+0000: the count constructor keeps a zero byte that a C string would
    // end at.
    if (c < 0x80)
        return std::string(1, char(c));
    // Two bytes, with five bits then six: U+0661 gives D9 A1.
    if (c < 0x800)
        return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    // Three bytes, with four, six and six bits: U+FF11 gives EF BC 91. This is enough up to
    // U+FFFF; higher characters would need a fourth byte, so callers must not pass them.
    return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

// `prefix` then `rest`, built by appending (g++ 12 warns falsely about
// operator+ with a literal on the left, -Wrestrict).
std::string joined(std::string prefix, const std::string& rest)
{
    // `prefix` is a copy taken by value, so appending leaves the caller's string alone.
    prefix.append(rest);
    return prefix;
}

// Every character of the Basic Multilingual Plane but the surrogates.
template <class Check>
void forEveryCharacter(Check check)
{
    // Surrogates are left out because they are not characters and have no valid UTF-8 form. That
    // leaves 65536 - 2048 = 63488 calls of `check`.
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            check(c);
}

// Each rule turns on a single character: try every character there.
TEST(StrToIntSweep, CharacterBeforeADigit)
{
    forEveryCharacter([](char32_t c) {
        std::optional<std::int32_t> expected;
        // A space, a plus or a hex prefix leaves the 7 as it is, since hex 7 is also 7. A minus
        // negates it, and a digit becomes the tens: "4" gives 47. Any other character must make
        // the text invalid, so `expected` stays empty.
        if (c == U' ' || c == U'+' || c == U'$' || c == U'x' || c == U'X')
            expected = 7;
        else if (c == U'-')
            expected = -7;
        else if (isAsciiDigit(c))
            expected = std::int32_t(c - U'0') * 10 + 7;
        EXPECT_EQ(TryStrToInt(character(c) + "7"), expected) << "U+" << std::hex << unsigned(c);
    });
}

TEST(StrToIntSweep, CharacterAfterTheDigits)
{
    forEveryCharacter([](char32_t c) {
        // Behind a decimal digit only another decimal digit is accepted: "1" and "5" give 15.
        // Spaces, signs and an x are rejected here although they are allowed in front.
        std::optional<std::int32_t> decimal;
        if (isAsciiDigit(c))
            decimal = 10 + std::int32_t(c - U'0');
        EXPECT_EQ(TryStrToInt(joined("1", character(c))), decimal) << "U+" << std::hex << unsigned(c);

        // The same position in hex, where the 1 counts 16: "$1" and "F" give 16 + 15 = 31. Letters
        // a to f are accepted in either case.
        std::optional<std::int32_t> hex;
        if (asciiHexValue(c) >= 0)
            hex = 16 + asciiHexValue(c);
        EXPECT_EQ(TryStrToInt(joined("$1", character(c))), hex) << "U+" << std::hex << unsigned(c);
    });
}

TEST(StrToIntSweep, HexDigitAfterEachPrefix)
{
    // The character is the first after the prefix, so this also proves that a space, a sign or a
    // second prefix there is rejected, and that every prefix accepts the same digits.
    for (const std::string prefix : {"$", "x", "X", "0x", "0X"}) {
        forEveryCharacter([&prefix](char32_t c) {
            std::optional<std::int32_t> expected;
            if (asciiHexValue(c) >= 0)
                expected = asciiHexValue(c);
            EXPECT_EQ(TryStrToInt(prefix + character(c)), expected)
                << prefix << " U+" << std::hex << unsigned(c);
        });
    }
}

// Every value on either side of the decimal limits, and the hex length limit
// for each count of digits.
TEST(StrToIntSweep, DecimalNearTheLimits)
{
    // Counted in 64 bits because the upper end, 2147483667, does not fit in 32. The loop takes 20
    // values on each side of the limit and the limit itself.
    for (std::int64_t v = std::int64_t(Max32) - 20; v <= std::int64_t(Max32) + 20; ++v) {
        const std::string text = std::to_string(v);
        // The narrowing cast runs only for values that fit, so it keeps them unchanged.
        const auto expected = v <= Max32 ? std::optional<std::int32_t>(std::int32_t(v)) : std::nullopt;
        EXPECT_EQ(TryStrToInt(text), expected) << v;
    }
    // The negative range reaches one further than the positive, so -2147483648 must be accepted
    // and -2147483649 rejected.
    for (std::int64_t v = std::int64_t(Min32) - 20; v <= std::int64_t(Min32) + 20; ++v) {
        const std::string text = std::to_string(v);
        const auto expected = v >= Min32 ? std::optional<std::int32_t>(std::int32_t(v)) : std::nullopt;
        EXPECT_EQ(TryStrToInt(text), expected) << v;
    }
}

TEST(StrToIntSweep, HexDigitCount)
{
    for (int digits = 1; digits <= 12; ++digits) {
        // Ones rather than zeros, so that every digit counts towards the value and none is a
        // leading zero.
        const std::string ones(std::size_t(digits), '1');
        std::optional<std::int32_t> expected;
        // The check also keeps longer texts from stoul, which throws when they do not fit its
        // result, as 12 digits would not where long has 32 bits. The largest accepted value,
        // 0x11111111, has a clear sign bit, so the cast keeps it.
        if (digits <= 8)
            expected = std::int32_t(std::stoul(ones, nullptr, 16));
        EXPECT_EQ(TryStrToInt("$" + ones), expected) << digits << " digits";
        // The prefix is not part of the count: "0x" with eight digits is ten characters long and
        // still accepted.
        EXPECT_EQ(TryStrToInt("0x" + ones), expected) << digits << " digits";
    }
}

} // namespace
