// A dialog's filter, "description|patterns" pairs, as both backends read it.
#include "FileFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A filter string is parsed and its entries are compared, in order, with the pairs expected for
// it. Descriptions and patterns alternate between the bars.
struct FilterCase {
    const char* name;
    std::string filter;
    std::vector<std::pair<std::string, std::string>> entries;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

// "||x|" splits into "", "", "x" and "", which make two pairs, so empty parts count. "dangling"
// has no bar after it and is dropped. Semicolons do not split: several patterns stay one string.
const FilterCase FilterCases[] = {
    {"OneEntry", "lua files|*.lub", {{"lua files", "*.lub"}}},
    {"TwoEntries", "lua files|*.lub|All files|*", {{"lua files", "*.lub"}, {"All files", "*"}}},
    {"SeveralPatterns", "compiled|*.lub;*.luc", {{"compiled", "*.lub;*.luc"}}},
    {"Empty", "", {}},
    {"DescriptionWithoutPattern", "lua files|*.lub|dangling", {{"lua files", "*.lub"}}},
    {"EmptyParts", "||x|", {{"", ""}, {"x", ""}}},
    {"NonAscii", "\u0444\u0430\u0439\u043B\u044B|*.lub", {{"\u0444\u0430\u0439\u043B\u044B", "*.lub"}}},
};

class FileFilterCase : public testing::TestWithParam<FilterCase> {};

TEST_P(FileFilterCase, Entries)
{
    std::vector<std::pair<std::string, std::string>> got;
    // The entries are copied into pairs because those can be compared and printed by the test
    // library as they are.
    for (const FileFilterEntry& entry : ParseFileFilter(GetParam().filter))
        got.emplace_back(entry.Description, entry.Patterns);
    EXPECT_EQ(got, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(Table, FileFilterCase, testing::ValuesIn(FilterCases),
                         [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

} // namespace
