// Names as the command line prints them and hands them to the file access.

#include "Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(Paths, UnicodeNamesRoundTrip)
{
    for (const std::string name : {"a.lub", "d/\xD0\x96.lub", "\xE4\xB8\xAD/\xF0\x9F\x98\x80.lub"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PathText(PathFromUtf8(name)), name);
    }
}

// Only a wide (Windows) name can hold a lone surrogate.
TEST(Paths, LoneSurrogateIsShownAsReplacement)
{
#ifdef _WIN32
    const std::filesystem::path name(std::wstring{L'a', wchar_t(0xD800), L'.', L'l'});
    EXPECT_EQ(PathText(name), "a\xEF\xBF\xBD.l");
    const std::filesystem::path pair(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)});
    EXPECT_EQ(PathText(pair), "\xF0\x9F\x98\x80");
#else
    GTEST_SKIP() << "names are bytes here";
#endif
}

} // namespace
