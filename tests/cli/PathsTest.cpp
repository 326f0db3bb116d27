// Names as the command line prints them and hands them to the file access.

#include "Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// The walk's names come out in the order of std::filesystem::path's `<`,
// which goes name by name: "a/b" before "a-b", a folder's files before a
// longer name that starts like it.
TEST(Paths, PathBeforeKeepsTheOrderOfPathComparison)
{
    const std::vector<std::string> names = {
        "dir/a",        "dir/a-b",   "dir/a/b",   "dir/a.b/c",   "dir/ab",    "dir/a/b/c", "dir/A",
        "dir/a b",      "dir/a/\x7f", "dir/\xc3\xa9", "dir/\xc3\xa9/x", "dir/z", "dir/a0/b", "dir/a/0",
        "dir/a!/b",     "dir/a/!",   "dir/",      "dir/b",       "dir/b/",    "dir/ba",
    };
    for (const std::string& first : names) {
        for (const std::string& second : names) {
            const std::filesystem::path a = PathFromUtf8(first), b = PathFromUtf8(second);
            EXPECT_EQ(PathBefore(a, b), a < b) << first << " against " << second;
        }
    }
}

} // namespace
