// Offset text to a 32-bit integer: decimal or "$"/"x"/"0x" hex, leading
// spaces only, nothing after the digits.
#include "Exception.h"
#include "QtPrinters.h"
#include "StrToInt.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// Each row drives both TryStrToInt, which returns an empty optional for rejected text, and
// StrToInt, which throws for it.
struct Case {
    const char* name;
    QString text;
    std::optional<std::int32_t> value; // empty: rejected
};

// The quotes make leading and trailing blanks visible in a failure report.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name << " \"" << c.text.toStdString() << "\"";
}

// Decimal text is held to the signed range, so 2147483648 is rejected, while hex text is a bit
// pattern, so $80000000 is accepted and gives the minimum. The hex limit counts digits and not
// magnitude: $000000001 is only one but has nine digits and is rejected, whereas decimal text may
// have any number of leading zeros shown here.
const Case Cases[] = {
    // The required examples.
    {"LeadingSpace", QStringLiteral(" 12"), 12},
    {"Negative", QStringLiteral("-5"), -5},
    {"DollarHex", QStringLiteral("$1F"), 31},
    {"ZeroXHex", QStringLiteral("0x1F"), 31},
    {"TrailingSpace", QStringLiteral("12 "), std::nullopt},
    {"Fraction", QStringLiteral("1.5"), std::nullopt},
    {"Letters", QStringLiteral("abc"), std::nullopt},

    // Decimal range and signs.
    {"Max", QStringLiteral("2147483647"), Max32},
    {"Min", QStringLiteral("-2147483648"), Min32},
    {"AboveMax", QStringLiteral("2147483648"), std::nullopt},
    {"BelowMin", QStringLiteral("-2147483649"), std::nullopt},
    {"PlusSignedMaxPlusOne", QStringLiteral("+2147483648"), std::nullopt},
    {"FarAboveMax", QStringLiteral("99999999999999999999999999"), std::nullopt},
    {"PlusSign", QStringLiteral("+7"), 7},
    {"MinusZero", QStringLiteral("-0"), 0},
    {"Zero", QStringLiteral("0"), 0},
    {"LeadingZeros", QStringLiteral("00012"), 12},
    {"ManyLeadingZeros", QStringLiteral("0000000000000000000012"), 12},
    {"MinWithLeadingZeros", QStringLiteral("-000000000002147483648"), Min32},
    {"SignAlone", QStringLiteral("-"), std::nullopt},
    {"PlusAlone", QStringLiteral("+"), std::nullopt},
    {"TwoSigns", QStringLiteral("--5"), std::nullopt},
    {"SpaceAfterSign", QStringLiteral("- 5"), std::nullopt},
    {"SpaceInside", QStringLiteral("1 2"), std::nullopt},
    {"ManyLeadingSpaces", QStringLiteral("      42"), 42},
    {"SpacesThenMinus", QStringLiteral("  -5"), -5},
    {"SpacesThenPlus", QStringLiteral(" +5"), 5},
    {"SpacesThenMin", QStringLiteral(" -2147483648"), Min32},

    // Hexadecimal: up to eight digits, a 32-bit pattern.
    {"HexAllOnes", QStringLiteral("$FFFFFFFF"), -1},
    {"HexSignBit", QStringLiteral("$80000000"), Min32},
    {"HexMax", QStringLiteral("$7FFFFFFF"), Max32},
    {"HexNineDigits", QStringLiteral("$123456789"), std::nullopt},
    {"HexNineDigitsLeadingZero", QStringLiteral("$000000001"), std::nullopt},
    {"HexEightDigitsLeadingZeros", QStringLiteral("$0000001f"), 31},
    {"DollarAlone", QStringLiteral("$"), std::nullopt},
    {"ZeroXAlone", QStringLiteral("0x"), std::nullopt},
    {"XAlone", QStringLiteral("x"), std::nullopt},
    {"NegativeHex", QStringLiteral("-$1"), std::nullopt},
    {"HexThenSign", QStringLiteral("$-1"), std::nullopt},
    {"UpperXMixedDigits", QStringLiteral("X1f"), 31},
    {"LowerX", QStringLiteral("x1F"), 31},
    {"UpperZeroX", QStringLiteral("0X1F"), 31},
    {"ZeroXNineDigits", QStringLiteral("0x123456789"), std::nullopt},
    {"ZeroXEightDigits", QStringLiteral("0xFFFFFFFF"), -1},
    {"SpacesThenHex", QStringLiteral("  $10"), 16},
    {"SpaceAfterDollar", QStringLiteral("$ 1"), std::nullopt},
    {"HexTrailingSpace", QStringLiteral("$1 "), std::nullopt},
    {"HexNonDigit", QStringLiteral("$1G"), std::nullopt},
    {"DoublePrefix", QStringLiteral("0x$1"), std::nullopt},
    {"ZeroDollar", QStringLiteral("0$1"), std::nullopt},

    // Nothing, or blanks that are not spaces.
    {"Empty", QString(), std::nullopt},
    {"OnlySpaces", QStringLiteral("   "), std::nullopt},
    {"LeadingTab", QStringLiteral("\t5"), std::nullopt},
    {"LeadingNewline", QStringLiteral("\n5"), std::nullopt},
    {"LeadingNoBreakSpace", QString(QChar(0x00A0)) + u'5', std::nullopt},
    {"LeadingIdeographicSpace", QString(QChar(0x3000)) + u'5', std::nullopt},

    // Digits of other scripts are not digits here.
    {"FullWidthDigits", QString::fromUtf16(u"\uFF11\uFF12"), std::nullopt},
    {"ArabicIndicDigits", QString::fromUtf16(u"\u0661\u0662"), std::nullopt},
    {"FullWidthHexDigit", QString::fromUtf16(u"$\uFF21"), std::nullopt},
    {"FullWidthMinus", QString::fromUtf16(u"\uFF0D5"), std::nullopt},
    {"FullWidthDollar", QString::fromUtf16(u"\uFF041"), std::nullopt},
};

class StrToIntCase : public testing::TestWithParam<Case> {};

// One row checks that the two functions agree: either both give the same number, or the first
// gives nothing and the second throws with the exact message.
TEST_P(StrToIntCase, AcceptsOrRejects)
{
    const Case& c = GetParam();
    EXPECT_EQ(TryStrToInt(c.text), c.value);
    // Accepted rows end here, because everything after this block expects an exception.
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    try {
        (void)StrToInt(c.text);
        // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
        // the handler below does not run for it.
        ADD_FAILURE() << "accepted";
    } catch (const Exception& error) {
        // The text is quoted unaltered: "12 " must give '12 ' with its blank inside the quotes.
        const QString expected = u'\'' + c.text + QStringLiteral("' is not a valid integer value");
        EXPECT_EQ(error.Message(), expected);
        // toStdString converts to UTF-8, so for the rows with full-width or Arabic-Indic digits
        // this also checks the encoding of what().
        EXPECT_EQ(std::string(error.what()), expected.toStdString());
    }
}

// The row name becomes part of the test name, so it must be unique in the table and made of ASCII
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, StrToIntCase, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The message quotes the text as typed, blanks and all, and takes no part of
// it as a placeholder.
TEST(StrToIntMessage, QuotesTheOriginalText)
{
    // "%1" and "%1%2 x" would be altered if the typed text were scanned for QString::arg markers
    // after being inserted. The last text has quotes of its own, which are not escaped: the
    // message starts with two quotes in a row.
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("  12 "), QStringLiteral("%1"),
                               QStringLiteral("%1%2 x"), QStringLiteral("'q'")}) {
        try {
            (void)StrToInt(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), u'\'' + text + QStringLiteral("' is not a valid integer value"));
        }
    }
    // Here the whole message is spelled out, independent of the concatenation used for the
    // expected text above.
    try {
        (void)StrToInt(QStringLiteral("abc"));
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
}

// A plain range test is used because QChar::isDigit also accepts digits of other scripts, such as
// U+FF11, which the conversion must reject.
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Gives 0 to 15, or -1 for anything else. Zero cannot signal failure, since it is the value of the
// digit 0; callers therefore test for >= 0.
int asciiHexValue(char16_t c)
{
    if (isAsciiDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Each rule turns on a single character: try every UTF-16 code unit there.
TEST(StrToIntSweep, CharacterBeforeADigit)
{
    // The counter is wider than a code unit on purpose: a 16-bit one would wrap from 0xFFFF to 0
    // and the loop would never end.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const auto c = char16_t(u);
        const QString text = QString(QChar(c)) + u'7';
        std::optional<std::int32_t> expected;
        // A space, a plus sign or a hex prefix leaves 7, a minus gives -7, and a digit moves up to
        // the tens, so "37" gives 37. For every other unit, lone surrogates and U+0000 included,
        // the expected value stays empty.
        if (c == u' ' || c == u'+' || c == u'$' || c == u'x' || c == u'X')
            expected = 7;
        else if (c == u'-')
            expected = -7;
        else if (isAsciiDigit(c))
            expected = (c - u'0') * 10 + 7;
        EXPECT_EQ(TryStrToInt(text), expected) << "U+" << std::hex << unsigned(u);
    }
}

// The same character is tried after a decimal and a hex digit, as the answers differ: "1A" is
// rejected but "$1A" is 16 + 10 = 26. A trailing U+0000 counts as a character too, since QString
// stores its length, and so must be rejected.
TEST(StrToIntSweep, CharacterAfterTheDigits)
{
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const auto c = char16_t(u);
        std::optional<std::int32_t> decimal;
        if (isAsciiDigit(c))
            decimal = 10 + (c - u'0');
        EXPECT_EQ(TryStrToInt(QString(u'1') + QChar(c)), decimal) << "U+" << std::hex << unsigned(u);

        std::optional<std::int32_t> hex;
        if (asciiHexValue(c) >= 0)
            hex = 16 + asciiHexValue(c);
        EXPECT_EQ(TryStrToInt(QStringLiteral("$1") + QChar(c)), hex) << "U+" << std::hex << unsigned(u);
    }
}

// The swept character sits where the first hex digit belongs, so a second prefix, a sign or a
// space there has to be rejected. Upper and lower case digits must give the same value after each
// spelling of the prefix.
TEST(StrToIntSweep, HexDigitAfterEachPrefix)
{
    for (const QString& prefix : {QStringLiteral("$"), QStringLiteral("x"), QStringLiteral("X"),
                                 QStringLiteral("0x"), QStringLiteral("0X")}) {
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            const auto c = char16_t(u);
            std::optional<std::int32_t> expected;
            if (asciiHexValue(c) >= 0)
                expected = asciiHexValue(c);
            EXPECT_EQ(TryStrToInt(prefix + QChar(c)), expected)
                << prefix.toStdString() << " U+" << std::hex << unsigned(u);
        }
    }
}

// Every value on either side of the decimal limits, and the hex length limit
// for each count of digits.
TEST(StrToIntSweep, DecimalNearTheLimits)
{
    // 64-bit arithmetic lets the loop step past the limit without overflow. It covers 21 accepted
    // values, the limit included, and 20 rejected ones.
    for (std::int64_t v = std::int64_t(Max32) - 20; v <= std::int64_t(Max32) + 20; ++v) {
        const QString text = QString::number(v);
        // The narrowing cast is evaluated only for values known to fit in 32 bits.
        const auto expected = v <= Max32 ? std::optional<std::int32_t>(std::int32_t(v)) : std::nullopt;
        EXPECT_EQ(TryStrToInt(text), expected) << v;
    }
    // The mirrored case: 20 values below the minimum are rejected, then the minimum itself and the
    // 20 above it are accepted.
    for (std::int64_t v = std::int64_t(Min32) - 20; v <= std::int64_t(Min32) + 20; ++v) {
        const QString text = QString::number(v);
        const auto expected = v >= Min32 ? std::optional<std::int32_t>(std::int32_t(v)) : std::nullopt;
        EXPECT_EQ(TryStrToInt(text), expected) << v;
    }
}

TEST(StrToIntSweep, HexDigitCount)
{
    // The prefix does not count towards the eight digits, so "0x" with eight ones is accepted
    // although it is ten characters long.
    for (int digits = 1; digits <= 12; ++digits) {
        const QString ones(digits, u'1');
        std::optional<std::int32_t> expected;
        // Four digits give 0x1111 = 4369. Even eight ones, 0x11111111, leave the top bit clear, so
        // the cast to a signed value keeps the number positive.
        if (digits <= 8)
            expected = std::int32_t(ones.toUInt(nullptr, 16));
        EXPECT_EQ(TryStrToInt(u'$' + ones), expected) << digits << " digits";
        EXPECT_EQ(TryStrToInt(QStringLiteral("0x") + ones), expected) << digits << " digits";
    }
}

} // namespace
