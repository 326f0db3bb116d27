// Reading a plan: what a user may write in one, and what is refused with
// the file and the line.

#include "Error.h"
#include "PlanFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the plan reader first on short texts through ReadPlan, then on a file through
// ReadPlanFile. Accepted plans are compared by their entries, which come out in ascending order of
// offset whatever the order of the lines. Refused ones are compared by message and kind, and the
// first line at fault is the one told. The file test uses one temporary path three times: with a
// good plan, with a repeated offset added, and after the file is removed.
struct GoodPlan {
    const char* name;
    const char* text;
    std::vector<std::pair<std::size_t, TPromptAnswer>> answers; // ascending
};

TEST(PlanFile, LinesThatRead)
{
    // An offset without 0x is decimal, so 139 is 0x8B. The largest 64-bit value is an ordinary
    // offset here, so the reader cannot reserve it to mean "none".
    const GoodPlan cases[] = {
        {"AsPlanWritesIt", "# head\n0x0000008B y  # 1.50000000\n0x00000090 n  # 0.00000000\n",
         {{0x8B, TPromptAnswer::Yes}, {0x90, TPromptAnswer::No}}},
        {"DecimalAndCancel", "139 c\n", {{139, TPromptAnswer::Cancel}}},
        {"UpperCaseAndTabs", "\t0X1f\tY\n", {{0x1F, TPromptAnswer::Yes}}},
        {"WindowsLineEnds", "0x10 y\r\n\r\n0x11 n\r\n", {{0x10, TPromptAnswer::Yes}, {0x11, TPromptAnswer::No}}},
        {"NoFinalLineEnd", "0x10 n", {{0x10, TPromptAnswer::No}}},
        {"OnlyComments", "# nothing\n\n   # still nothing\n", {}},
        {"LargeOffset", "0x123456789 y\n", {{0x123456789, TPromptAnswer::Yes}}},
        {"LargestOffsets", "0 n\n0xFFFFFFFFFFFFFFFE c\n0xFFFFFFFFFFFFFFFF y\n",
         {{0, TPromptAnswer::No}, {0xFFFFFFFFFFFFFFFE, TPromptAnswer::Cancel},
          {0xFFFFFFFFFFFFFFFF, TPromptAnswer::Yes}}},
        {"AnyOrder", "0x90 n\n0x8B y\n# late\n0x1000 c\n0x10 y\n",
         {{0x10, TPromptAnswer::Yes}, {0x8B, TPromptAnswer::Yes}, {0x90, TPromptAnswer::No},
          {0x1000, TPromptAnswer::Cancel}}},
    };
    for (const GoodPlan& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the name that messages begin with; the plan itself is the text in
        // the first.
        EXPECT_EQ(ReadPlan(c.text, "p.plan").Entries(), c.answers);
    }
}

// The message is the full text, with file name and line number, since it is compared for equality.
struct BadPlan {
    const char* name;
    const char* text;
    const char* message;
};

TEST(PlanFile, LinesRefusedWithFileAndLine)
{
    const BadPlan cases[] = {
        {"NoAnswer", "0x10\n", "p.plan:1: expected y, n or c after the offset, found ''"},
        {"WordAnswer", "# x\n0x10 yes\n", "p.plan:2: expected y, n or c after the offset, found 'yes'"},
        {"TwoAnswers", "0x10 y n\n", "p.plan:1: expected y, n or c after the offset, found 'y n'"},
        {"NotAnOffset", "\n\nten y\n", "p.plan:3: 'ten' is not an offset"},
        {"NegativeOffset", "-1 y\n", "p.plan:1: '-1' is not an offset"},
        {"HexWithoutPrefix", "8B y\n", "p.plan:1: '8B' is not an offset"},
        {"BareHexPrefix", "0x y\n", "p.plan:1: '0x' is not an offset"},
        {"TooLarge", "0x1FFFFFFFFFFFFFFFF y\n", "p.plan:1: '0x1FFFFFFFFFFFFFFFF' is not an offset"},
        {"ListedTwice", "0x10 y\n16 n\n", "p.plan:2: offset listed again (first on line 1)"},
        // In another order the first line at fault is still the one told.
        {"ListedTwiceOutOfOrder", "0x20 y\n0x10 n\n0x30 n\n0x10 y\n0x20 n\n",
         "p.plan:4: offset listed again (first on line 2)"},
        {"ListedThriceOutOfOrder", "7 y\n3 n\n7 n\n7 c\n", "p.plan:3: offset listed again (first on line 1)"},
        {"RepeatBeforeABadLine", "9 y\n1 n\n9 n\nten y\n", "p.plan:3: offset listed again (first on line 1)"},
        {"BadLineBeforeARepeat", "9 y\n1 n\nten y\n9 n\n", "p.plan:3: 'ten' is not an offset"},
        {"BadLineAfterOrderedOnes", "1 y\n2 n\n3 x\n", "p.plan:3: expected y, n or c after the offset, found 'x'"},
    };
    for (const BadPlan& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ReadPlan(c.text, "p.plan");
            // Reached only if ReadPlan returns. Without it a bad plan that was accepted would
            // pass, as no other check would run.
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), c.message);
            EXPECT_EQ(error.Kind(), ErrorKind::Answers);
        }
    }
}

// A plan far larger than the block it is read in: every line, in order,
// across the blocks' edges, the last without a line end; an error keeps its line.
TEST(PlanFile, FileReadInBlocks)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "tarnwick-plan-file-test.plan";
    std::string text = "# the candidates\n";
    std::vector<std::pair<std::size_t, TPromptAnswer>> expected;
    for (std::size_t i = 0; i < 20000; ++i) {
        // The offsets rise by 5 up to 5 * 19999 + 11 = 100006, below the 0x7FFFFFFF added last, so
        // expected is already in the order Entries() gives.
        const std::size_t offset = 5 * i + 11;
        const TPromptAnswer answer = i % 3 == 0 ? TPromptAnswer::No : TPromptAnswer::Yes;
        char line[64];
        std::snprintf(line, sizeof line, "0x%08zX %s\n", offset,
                      answer == TPromptAnswer::Yes ? "y  # 1.50000000" : "n  # 0.00000000");
        text += line;
        expected.emplace_back(offset, answer);
    }
    text += "0x7FFFFFFF c";
    expected.emplace_back(0x7FFFFFFF, TPromptAnswer::Cancel);
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(ReadPlanFile(path).Entries(), expected);

    std::ofstream(path, std::ios::binary) << text << "\n0x7FFFFFFF n\n";
    try {
        (void)ReadPlanFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), path.string() + ":20003: offset listed again (first on line 20002)");
    }
    // Besides cleaning up, this sets up the last case: a plan that cannot be opened is a File
    // error, not an Answers one.
    std::filesystem::remove(path);
    try {
        (void)ReadPlanFile(path);
        ADD_FAILURE() << "read a file that is not there";
    } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::File);
    }
}

} // namespace
