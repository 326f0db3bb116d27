/*
 * Checks the prompt text built for one offset of an input: a heading with the offset in hex and
 * the number stored after the tag byte, a blank line, then a dump of four lines of eight bytes,
 * from 16 bytes before the offset to 15 after it. A dump line is 32 characters long, so tests that
 * care only about the dump compare the last 128 characters, and tests of the heading compare only
 * the start. The last three tests go below the prompt and call the number formatter and the value
 * reader directly.
 */
#include "BuildPrompt.h"
#include "Bytes.h"
#include "Candidate.h"
#include "FormatValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ios>
#include <ostream>
#include <string>

namespace {

// Cells must be two characters wide with exactly one character between them, since the loop steps
// by three and copies two.
std::string dumpLine(const char* cells)
{
    // "03 00 -- ..." -> "03  00  --  ...\r\n"
    std::string line;
    std::string text(cells);
    for (std::size_t i = 0; i < text.size(); i += 3) {
        line += text.substr(i, 2);
        // For eight cells the text has 23 characters, so the cell at 21 is the last (21 + 3 is not
        // below 23) and gets the line end instead of a gap.
        line += i + 3 < text.size() ? "  " : "\r\n";
    }
    return line;
}

TEST(BuildPrompt, TagAtOffset500ShowsWholeText)
{
    Bytes input(600);
    // Each byte is its own offset modulo 256, so the dump reveals where it was read: it starts at
    // 500 - 16 = 484 = 0x1E4, shown as E4.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::uint8_t(i);
    // The tag 03, then 0x3FC00000 with its lowest byte first, which is 1.5.
    const Bytes value = hexBytes("03 00 00 C0 3F");
    std::copy(value.begin(), value.end(), input.begin() + 500);

    const std::string expected = std::string("Replace 0x000001F4 : 1.50000000 \r\n\r\n")
        + dumpLine("E4 E5 E6 E7 E8 E9 EA EB") + dumpLine("EC ED EE EF F0 F1 F2 F3")
        + dumpLine("03 00 00 C0 3F F9 FA FB") + dumpLine("FC FD FE FF 00 01 02 03");
    EXPECT_EQ(BuildPrompt(input, 500), expected);
}

TEST(BuildPrompt, DumpNearBothEndsShowsDashes)
{
    // With the tag at offset 0 the 16 bytes before it do not exist, and the five bytes of input
    // fill only part of the third line.
    const Bytes input = hexBytes("03 00 00 C0 3F");
    const std::string dashes = dumpLine("-- -- -- -- -- -- -- --");
    EXPECT_EQ(BuildPrompt(input, 0), "Replace 0x00000000 : 1.50000000 \r\n\r\n" + dashes + dashes
                                          + dumpLine("03 00 00 C0 3F -- -- --") + dashes);

    // The dump covers offsets 1 to 32, but the input ends at 19, so the tag and two more bytes are
    // followed by dashes.
    Bytes tail(20, 0x41);
    tail[17] = 0x03;
    const std::string prompt = BuildPrompt(tail, 17);
    EXPECT_EQ(prompt.substr(prompt.size() - 128),
              dumpLine("41 41 41 41 41 41 41 41") + dumpLine("41 41 41 41 41 41 41 41")
                  + dumpLine("03 41 41 -- -- -- -- --") + dashes);

    // The dump would start 13 bytes before the input: one full line of dashes and five more, then
    // offsets 0 to 2. The third line ends one past the last byte, at offset 10.
    Bytes start(10, 0x41);
    start[3] = 0x03;
    const std::string early = BuildPrompt(start, 3);
    EXPECT_EQ(early.substr(early.size() - 128),
              dashes + dumpLine("-- -- -- -- -- 41 41 41")
                  + dumpLine("03 41 41 41 41 41 41 --") + dashes);
}

TEST(BuildPrompt, EveryByteValueShowsAsTwoUpperCaseDigits)
{
    const char* hex = "0123456789ABCDEF";
    for (int v = 0; v < 256; ++v) {
        // With 32 bytes and offset 16 the dump covers exactly the whole input, so no dashes
        // appear.
        const Bytes input(32, std::uint8_t(v));
        const std::string cell{hex[v >> 4], hex[v & 15]};
        const std::string line = cell + "  " + cell + "  " + cell + "  " + cell + "  " + cell
                                 + "  " + cell + "  " + cell + "  " + cell + "\r\n";
        const std::string prompt = BuildPrompt(input, 16);
        // Only the dump is compared, because the number in the heading changes with the byte value
        // too.
        EXPECT_EQ(prompt.substr(prompt.size() - 4 * line.size()), line + line + line + line)
            << "byte " << v;
    }
}

// An offset and the digits expected after "0x", padded with zeros to eight.
struct OffsetCase {
    std::size_t offset;
    const char* shown;
};

TEST(BuildPrompt, OffsetHasAtLeastEightUpperCaseDigits)
{
    // The last row needs a size_t of more than 32 bits.
    const OffsetCase cases[] = {
        {0, "00000000"}, {0x1F4, "000001F4"}, {0xABCDEF, "00ABCDEF"},
        {0x0FFFFFFF, "0FFFFFFF"}, {0x10000000, "10000000"}, {0xFFFFFFFF, "FFFFFFFF"},
        {0x123456789, "123456789"}, // offsets of files over 4 GiB keep every digit
    };
    const Bytes input = hexBytes("03 00 00 C0 3F");
    for (const auto& c : cases) {
        // Offsets beyond the input read as 00 and show dashes: nothing out of bounds.
        const std::string prompt = BuildPrompt(input, c.offset);
        // 10 is the length of "Replace 0x"; what follows the digits is left to other tests.
        EXPECT_EQ(prompt.substr(0, 10 + std::string(c.shown).size()),
                  std::string("Replace 0x") + c.shown)
            << "offset 0x" << c.shown;
    }
}

// Offsets near the top of size_t must not wrap around into the input.
TEST(BuildPrompt, OffsetsNearTheTopShowOnlyDashes)
{
    // Fifteen bytes, as many as the dump shows after its offset. At SIZE_MAX those positions would
    // wrap to exactly 0 to 14, and any such mistake would show as 29 to 37 instead of dashes.
    const Bytes input = hexBytes("29 2A 2B 2C 2D 2E 2F 30 31 32 33 34 35 36 37 38");
    const std::string dashes = dumpLine("-- -- -- -- -- -- -- --");
    // SIZE_MAX - 15 is the highest offset whose last dump position, 15 further on, still fits;
    // from SIZE_MAX - 14 the sum wraps to 0.
    for (std::size_t b : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 14, SIZE_MAX - 15, SIZE_MAX - 31}) {
        const std::string prompt = BuildPrompt(input, b);
        EXPECT_EQ(prompt.substr(prompt.size() - 128), dashes + dashes + dashes + dashes) << b;
    }
    // 28 characters are "Replace 0x", sixteen digits and " :".
    EXPECT_EQ(BuildPrompt(input, SIZE_MAX).substr(0, 28), "Replace 0xFFFFFFFFFFFFFFFF :");
}

// The name also becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct ValueCase {
    const char* name;
    std::uint32_t bits;
    const char* shown;
};

// A failing row is reported by its name and bits, not as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* out)
{
    *out << c.name << " (bits 0x" << std::hex << std::uppercase << c.bits << ")";
}

// Rounding works on the exact value of the single: 0x3EAAAAAB is 0.33333334327 and so ends in 4.
// Large values keep all their integer digits, and the sign is shown even on zeros and NaNs.
const ValueCase valueCases[] = {
    {"Zero", 0x00000000, "0.00000000"},
    {"NegativeZero", 0x80000000, "-0.00000000"},
    {"OneAndAHalf", 0x3FC00000, "1.50000000"},
    {"MinusTwoAndAHalf", 0xC0200000, "-2.50000000"},
    {"PointOneIsRoundedFromItsExactValue", 0x3DCCCCCD, "0.10000000"},
    {"OneThirdRoundsUp", 0x3EAAAAAB, "0.33333334"},
    {"NextAfterOne", 0x3F800001, "1.00000012"},
    {"ExactTieRoundsToEven", 0x3B000000, "0.00195312"}, // 2^-9 = 0.001953125
    {"SmallestSubnormal", 0x00000001, "0.00000000"},
    {"NegativeRoundingToZeroKeepsSign", 0x80000001, "-0.00000000"},
    {"JustBelowTenToTheEighteenth", 0x5D5E0B6B, "999999984306749440.00000000"},
    {"TwoToTheSixtieth", 0x5D800000, "1152921504606846976.00000000"},
    {"Largest", 0x7F7FFFFF, "340282346638528859811704183484516925440.00000000"},
    {"NegativeLargest", 0xFF7FFFFF, "-340282346638528859811704183484516925440.00000000"},
    {"Infinity", 0x7F800000, "INF"},
    {"NegativeInfinity", 0xFF800000, "-INF"},
    {"QuietNaN", 0x7FC00000, "NAN"},
    {"NegativeQuietNaN", 0xFFC00001, "-NAN"},
    {"SignallingNaN", 0x7F800001, "NAN"},
    {"NegativeSignallingNaN", 0xFFBFFFFF, "-NAN"},
};

class ValueCases : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueCases, ShowsExactValueWithEightDecimals)
{
    const ValueCase& c = GetParam();
    // The value follows the tag lowest byte first: 0x3FC00000 becomes 00 00 C0 3F. Each cast keeps
    // just the low eight bits of the shifted value.
    Bytes input{0x03, std::uint8_t(c.bits), std::uint8_t(c.bits >> 8), std::uint8_t(c.bits >> 16),
                std::uint8_t(c.bits >> 24)};
    const std::string expected = std::string("Replace 0x00000000 : ") + c.shown + " \r\n\r\n";
    EXPECT_EQ(BuildPrompt(input, 0).substr(0, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ValueCases, testing::ValuesIn(valueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuildPrompt, UsesTheGivenDecimalSeparator)
{
    // The separator is a string, not a character, so one of several bytes must come through whole;
    // INF has no place for it.
    EXPECT_EQ(FormatValue(0x3FC00000, ","), "1,50000000");
    EXPECT_EQ(FormatValue(0xC0200000, ","), "-2,50000000");
    EXPECT_EQ(FormatValue(0x7F800000, ","), "INF");
    EXPECT_EQ(FormatValue(0x3FC00000, "\u066B"), "1\u066B50000000"); // Arabic, two bytes
}

TEST(BuildPrompt, IgnoresTheCLibraryLocale)
{
    // A null name only asks for the current locale. The answer is copied because a later setlocale
    // call may overwrite it.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool changed = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8",
                             "German_Germany.1252"}) // the last as Windows names it
        if (std::setlocale(LC_ALL, name) != nullptr) {
            changed = true;
            break;
        }
    // Formatting must happen while the comma locale is active. The old locale is put back before
    // the skip or the check, so that later tests do not inherit the change.
    const std::string value = FormatValue(0x3FC00000, ".");
    std::setlocale(LC_ALL, saved.c_str());
    if (!changed)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(value, "1.50000000");
}

TEST(BuildPrompt, ReadsMissingValueBytesAsZero)
{
    // Bytes fill the value from its low end, so a short input leaves the high bytes zero: 11 22 33
    // gives 0x00332211. A fifth byte after the tag is ignored, and an offset past the end gives 0.
    EXPECT_EQ(SingleAfterTag(hexBytes("03"), 0), 0u);
    EXPECT_EQ(SingleAfterTag(hexBytes("03 11"), 0), 0x11u);
    EXPECT_EQ(SingleAfterTag(hexBytes("03 11 22 33"), 0), 0x332211u);
    EXPECT_EQ(SingleAfterTag(hexBytes("03 11 22 33 44 55"), 0), 0x44332211u);
    EXPECT_EQ(SingleAfterTag(hexBytes("03 11"), 5), 0u);
}

} // namespace
