// A name as a JSON string for info --json: what JSON needs escaped, valid
// UTF-8 kept, every other byte as \udcXX (Python's surrogateescape).

#include "JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds byte strings to JsonString and compares the whole result, quotes included. The input is a
// std::string because one row holds a zero byte, at which a C string would end.
struct JsonCase {
    const char* name;
    std::string text;
    const char* json;
};

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsEveryByte)
{
    const JsonCase cases[] = {
        {"Plain", "game/main.lub", "\"game/main.lub\""},
        {"Empty", "", "\"\""},
        {"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"LineEndsAndTab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"ControlBytes", std::string("\x00\x01\x1b[31m\x1f\x7f", 9), "\"\\u0000\\u0001\\u001b[31m\\u001f\\u007f\""},
        {"TwoThreeAndFourByteUtf8", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\""},
        {"LastCodePoint", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        {"LoneByteAboveAscii", "a\xff" "b", "\"a\\udcffb\""},
        {"ContinuationWithoutLead", "\x80", "\"\\udc80\""},
        {"CutSequence", "\xe4\xb8", "\"\\udce4\\udcb8\""},
        {"CutSequenceThenAscii", "\xc3" "a", "\"\\udcc3a\""},
        {"OverlongSlash", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
        {"OverlongThreeBytes", "\xe0\x80\xaf", "\"\\udce0\\udc80\\udcaf\""},
        {"EncodedSurrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
        {"BeyondLastCodePoint", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
        {"LeadF5", "\xf5\x80\x80\x80", "\"\\udcf5\\udc80\\udc80\\udc80\""},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonString(c.text), c.json);
    }
}

} // namespace
