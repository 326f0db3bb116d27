/*
 * Checks WidenSingleBits against a table of double patterns written out by hand, one test per row.
 * Results are compared as bits, so the sign of a zero and the payload of a NaN count.
 */
#include "SingleToDouble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ios>
#include <ostream>
#include <string>

namespace {

struct WideningCase {
    const char* name;
    std::uint32_t single;
    std::uint64_t wide;
};

// A failing row is reported by its name and single, not as raw bytes.
void PrintTo(const WideningCase& c, std::ostream* out)
{
    *out << c.name << " (single 0x" << std::hex << std::uppercase << c.single << ")";
}

// A normal single moves its exponent bias from 127 to 1023 and its fraction up 29 bits: 3 becomes
// 0x60000000 in NextAfterOne. Subnormal singles become normal doubles: 0x00000001 is 2^-149, so
// its exponent field is 1023 - 149 = 0x36A.
const WideningCase wideningCases[] = {
    {"Zero", 0x00000000, 0x0000000000000000},
    {"NegativeZero", 0x80000000, 0x8000000000000000},
    {"One", 0x3F800000, 0x3FF0000000000000},
    {"MinusTwoAndAHalf", 0xC0200000, 0xC004000000000000},
    {"NextAfterOne", 0x3F800003, 0x3FF0000060000000},
    {"Largest", 0x7F7FFFFF, 0x47EFFFFFE0000000},
    {"SmallestNormal", 0x00800000, 0x3810000000000000},
    {"LargestSubnormal", 0x007FFFFF, 0x380FFFFFC0000000},
    {"SmallestSubnormal", 0x00000001, 0x36A0000000000000},
    {"NegativeSubnormal", 0x80000303, 0xB738180000000000},
    {"Infinity", 0x7F800000, 0x7FF0000000000000},
    {"NegativeInfinity", 0xFF800000, 0xFFF0000000000000},
    {"QuietNaN", 0x7FC00000, 0x7FF8000000000000},
    {"SignallingNaNKeepsPayload", 0x7F800001, 0x7FF0000020000000},
    {"SignallingNaNStaysSignalling", 0x7FBFFFFF, 0x7FF7FFFFE0000000},
    {"NegativeNaNAllOnes", 0xFFFFFFFF, 0xFFFFFFFFE0000000},
};

class WideningCases : public testing::TestWithParam<WideningCase> {};

TEST_P(WideningCases, GivesTheExactDouble)
{
    const WideningCase& c = GetParam();
    char expected[32], actual[32];
    // Sixteen hex digits make a mismatch readable in the failure text. The cast matches %llX
    // whichever type uint64_t is.
    std::snprintf(expected, sizeof expected, "%016llX", static_cast<unsigned long long>(c.wide));
    std::snprintf(actual, sizeof actual, "%016llX",
                  static_cast<unsigned long long>(WidenSingleBits(c.single)));
    EXPECT_STREQ(actual, expected);
}

// Row names become test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, WideningCases, testing::ValuesIn(wideningCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
