// Reading a plan: what a user may write in one, and what is refused with
// the file and the line.

#include "Error.h"
#include "PlanFile.h"

#include <gtest/gtest.h>

namespace {

struct GoodPlan {
    const char* name;
    const char* text;
    PlanAnswers answers;
};

TEST(PlanFile, LinesThatRead)
{
    const GoodPlan cases[] = {
        {"AsPlanWritesIt", "# head\n0x0000008B y  # 1.50000000\n0x00000090 n  # 0.00000000\n",
         {{0x8B, TPromptAnswer::Yes}, {0x90, TPromptAnswer::No}}},
        {"DecimalAndCancel", "139 c\n", {{139, TPromptAnswer::Cancel}}},
        {"UpperCaseAndTabs", "\t0X1f\tY\n", {{0x1F, TPromptAnswer::Yes}}},
        {"WindowsLineEnds", "0x10 y\r\n\r\n0x11 n\r\n", {{0x10, TPromptAnswer::Yes}, {0x11, TPromptAnswer::No}}},
        {"NoFinalLineEnd", "0x10 n", {{0x10, TPromptAnswer::No}}},
        {"OnlyComments", "# nothing\n\n   # still nothing\n", {}},
        {"LargeOffset", "0x123456789 y\n", {{0x123456789, TPromptAnswer::Yes}}},
    };
    for (const GoodPlan& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadPlan(c.text, "p.plan"), c.answers);
    }
}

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
    };
    for (const BadPlan& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ReadPlan(c.text, "p.plan");
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), c.message);
            EXPECT_EQ(error.Kind(), ErrorKind::Answers);
        }
    }
}

} // namespace
