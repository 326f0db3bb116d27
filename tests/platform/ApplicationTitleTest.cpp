// The title taken from the executable's name, and the error text's full stop.
#include "ApplicationTitle.h"
#include "Utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Two text rules are checked here, each by a table of inputs and results run through one
// parameterised test: how a path becomes a window title, and when an error message gains a full
// stop. The title cases cover separators, dots and letter case. The full stop rule is also run
// over the characters of the 16-bit range, with the expected text computed from the rule itself,
// so the table gives readable examples and the loop the coverage.
struct TitleCase {
    const char* name;
    std::string path;
    std::string title;
};

void PrintTo(const TitleCase& c, std::ostream* out)
{
    *out << c.name << " \"" << c.path << "\"";
}

// The folders must go before the cut at the dot: "/opt/v1.2/TarnWick" cut first would lose the
// name. "C:/Tools\TARNWICK.EXE" gives "TARNWICK.EXE", then "TARNWICK", then "Tarnwick", as letters
// after the first become lower case, beyond ASCII too.
const TitleCase TitleCases[] = {
    {"PlainName", std::string("/usr/bin/Tarnwick"), std::string("Tarnwick")},
    {"UpperCaseWithExtension", std::string("TARNWICK.bin"), std::string("Tarnwick")},
    // Everything from the first dot goes; the first letter keeps its case.
    {"SeveralDots", std::string("/x/tarnWick.a.b"), std::string("tarnwick")},
    {"FolderWithDot", std::string("/opt/v1.2/TarnWick"), std::string("Tarnwick")},
    // A name that starts with a dot has nothing before it: the title is empty.
    {"HiddenFile", std::string("/x/.hidden"), std::string()},
    {"SingleLetter", std::string("a"), std::string("a")},
    {"SingleCapital", std::string("/bin/A"), std::string("A")},
    {"TrailingSlash", std::string("/usr/bin/"), std::string()},
    {"Empty", std::string(), std::string()},
    {"NonAsciiLetters", std::string("/x/\u00C9CRAN\u00C9"), std::string("\u00C9cran\u00E9")},
    {"DigitsAndUnderscores", std::string("/x/TOOL_2X"), std::string("Tool_2x")},
    {"DotRightAfterFirstLetter", std::string("/x/Q.EXE"), std::string("Q")},
    // Windows paths split at either separator.
    {"WindowsFolders", std::string("C:\\Program Files\\Tools\\Tarnwick.exe"), std::string("Tarnwick")},
    {"MixedSeparators", std::string("C:/Tools\\TARNWICK.EXE"), std::string("Tarnwick")},
    {"BackslashDotFolder", std::string("C:\\v1.2\\TarnWick"), std::string("Tarnwick")},
    {"GreekAndCyrillic", std::string("/x/\u0391\u0392\u0413\u0414"), std::string("\u0391\u03B2\u0433\u0434")},
    {"LatinExtended", std::string("/x/\u0141\u0179\u0178\u0152"), std::string("\u0141\u017A\u00FF\u0153")},
};

class ApplicationTitleCase : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleCase, FromPath)
{
    EXPECT_EQ(ApplicationTitleFromPath(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationTitleCase, testing::ValuesIn(TitleCases),
                         [](const testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

struct DisplayCase {
    const char* name;
    std::string message;
    std::string shown;
};

void PrintTo(const DisplayCase& c, std::ostream* out)
{
    *out << c.name << " \"" << c.message << "\"";
}

// The rows straddle the code of ".", 0x2E: "/" is 0x2F and gets a stop, while "-" at 0x2D and ","
// at 0x2C do not. "?" at 0x3F gets one even though it ends a sentence. An empty message has no
// last character and stays empty.
const DisplayCase DisplayCases[] = {
    {"Letter", std::string("abc"), std::string("abc.")},
    {"AlreadyADot", std::string("abc."), std::string("abc.")},
    {"Empty", std::string(), std::string()},
    {"CloseParenthesis", std::string("x)"), std::string("x)")},
    {"Exclamation", std::string("x!"), std::string("x!")},
    {"Hyphen", std::string("x-"), std::string("x-")},
    {"Comma", std::string("x,"), std::string("x,")},
    {"Space", std::string("x "), std::string("x ")},
    {"Slash", std::string("x/"), std::string("x/.")},
    {"Digit", std::string("x9"), std::string("x9.")},
    {"Question", std::string("x?"), std::string("x?.")},
    {"Quote", std::string("'x'"), std::string("'x'")},
    {"QuoteAfterLetter", std::string("x'y"), std::string("x'y.")},
    {"Accented", std::string("caf\u00E9"), std::string("caf\u00E9.")},
    {"OnlyADot", std::string("."), std::string(".")},
    {"DotInsideOnly", std::string("a.b"), std::string("a.b.")},
    {"NewlineAtEnd", std::string("line\n"), std::string("line\n")},
};

class ErrorDisplayCase : public testing::TestWithParam<DisplayCase> {};

TEST_P(ErrorDisplayCase, FullStop)
{
    EXPECT_EQ(ErrorDisplayText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorDisplayCase, testing::ValuesIn(DisplayCases),
                         [](const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

// Only the last character counts, by its code against that of ".".
TEST(ErrorDisplayText, EveryLastCharacter)
{
    // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop; a 16-bit one
    // would wrap to 0.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        // Surrogate codes have no valid UTF-8 form, so there is no message to build from them.
        if (u >= 0xD800 && u <= 0xDFFF)
            continue; // no character of its own
        // The count of 1 keeps the character 0 in the string, where a terminated literal would
        // lose it.
        const std::string message = "Error" + EncodeUtf8(std::u32string(1, u));
        const std::string expected = u > 0x2E ? message + '.' : message;
        // The cast prints the code as a number, in hexadecimal to match the "U+" before it.
        EXPECT_EQ(ErrorDisplayText(message), expected) << "U+" << std::hex << unsigned(u);
    }
}

TEST(ErrorDisplayText, OnlyTheLastCharacterCounts)
{
    // A character at or below "." earlier in the text changes nothing.
    EXPECT_EQ(ErrorDisplayText(std::string("a.b")), std::string("a.b."));
    // The "!" in the middle is below ".", but the text ends in "a", so the stop is added.
    EXPECT_EQ(ErrorDisplayText(std::string("b!a")), std::string("b!a."));
    EXPECT_EQ(ErrorDisplayText(std::string("a!")), std::string("a!"));
    // A character outside the 16-bit range ends above ".".
    const std::string emoji = "done \U0001F600";
    // In UTF-8 this text ends in the byte 0x80, which is negative as a signed char; a signed
    // comparison of bytes would put it below "." and leave out the stop.
    EXPECT_EQ(ErrorDisplayText(emoji), emoji + '.');
}

} // namespace
