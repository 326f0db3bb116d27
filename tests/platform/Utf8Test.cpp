// UTF-8 to code points and back: what the title rule and the error text's
// full stop are computed on.
#include "Utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string decoded;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

const DecodeCase DecodeCases[] = {
    {"Ascii", "abc", U"abc"},
    {"TwoBytes", "\xC3\xA9", U"\u00E9"},
    {"ThreeBytes", "\xE6\x96\x87", U"\u6587"},
    {"FourBytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
    {"Empty", "", U""},
    {"LoneContinuation", "a\x80z", U"a\uFFFDz"},
    {"TruncatedAtTheEnd", "a\xE6\x96", U"a\uFFFD\uFFFD"},
    {"TruncatedBeforeAscii", "\xE6z", U"\uFFFDz"},
    {"Overlong", "\xC0\xAF", U"\uFFFD"},
    {"Surrogate", "\xED\xA0\x80", U"\uFFFD"},
    {"AboveUnicode", "\xF4\x90\x80\x80", U"\uFFFD"},
    {"InvalidLead", "\xFF", U"\uFFFD"},
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, CodePoints)
{
    EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Decode, testing::ValuesIn(DecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// Every code point but the surrogates survives the round trip.
TEST(Utf8, EveryCodePointRoundTrips)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::u32string one(1, c);
        ASSERT_EQ(DecodeUtf8(EncodeUtf8(one)), one) << "U+" << std::hex << unsigned(c);
    }
}

// Lower case for each capital that has a small letter in the same block;
// letters that are small already, and everything else, stay as they are.
TEST(Utf8, LowerCaseLetters)
{
    const std::u32string capitals = U"AZ\u00C0\u00DE\u0100\u0139\u0178\u0179\u0391\u03A9\u0410\u042F\u0400";
    const std::u32string small = U"az\u00E0\u00FE\u0101\u013A\u00FF\u017A\u03B1\u03C9\u0430\u044F\u0450";
    for (std::size_t i = 0; i < capitals.size(); ++i)
        EXPECT_EQ(LowerCaseLetter(capitals[i]), small[i]) << "U+" << std::hex << unsigned(capitals[i]);
    for (char32_t unchanged : {U'a', U'1', U'_', U'\u00D7', U'\u00DF', U'\u0131', U'\u03A2', U'\u6587'})
        EXPECT_EQ(LowerCaseLetter(unchanged), unchanged) << "U+" << std::hex << unsigned(unchanged);
    for (char32_t c : small)
        EXPECT_EQ(LowerCaseLetter(c), c) << "U+" << std::hex << unsigned(c);
}

} // namespace
