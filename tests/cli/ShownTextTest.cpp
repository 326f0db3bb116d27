// What a name or a plan line looks like on the terminal: control bytes and
// bytes that are not UTF-8 escaped, everything else as it is.

#include "ShownText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase {
    const char* name;
    std::string text;
    std::string shown;
};

TEST(ShownText, ControlAndStrayBytesEscaped)
{
    const ShownCase cases[] = {
        {"Plain", "game/boss.lub", "game/boss.lub"},
        {"Escape", "a\x1b[2Jb.lub", "a\\x1b[2Jb.lub"},
        {"Newline", "a\nb.lub", "a\\nb.lub"},
        {"CarriageReturn", "a\rb", "a\\rb"},
        {"Tab", "a\tb", "a\\tb"},
        {"Delete", "a\x7f", "a\\x7f"},
        {"Nul", std::string("a\0b", 3), "a\\x00b"},
        {"NotUtf8", "a\xff\xfe.lub", "a\\xff\\xfe.lub"},
        {"CutSequence", "\xce", "\\xce"},
        {"Overlong", "\xc0\xaf", "\\xc0\\xaf"},
        {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"BeyondUnicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"C1Control", "a\xc2\x9b" "31m", "a\\xc2\\x9b31m"},
        {"UnicodeAsItIs", "Привет-λ-中文-😀.lub", "Привет-λ-中文-😀.lub"},
        {"NoBreakSpaceAsItIs", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
        {"BackslashAsItIs", "C:\\games\\a.lub", "C:\\games\\a.lub"},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText(c.text), c.shown);
        EXPECT_EQ(ShownText(c.shown), c.shown); // shown again: unchanged
    }
}

} // namespace
