// The title taken from the executable's name, and the error text's full stop.
#include "ApplicationTitle.h"
#include "QtPrinters.h"
#include "TApplication.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* name;
    QString path;
    QString title;
};

void PrintTo(const TitleCase& c, std::ostream* out)
{
    *out << c.name << " \"" << c.path.toStdString() << "\"";
}

const TitleCase TitleCases[] = {
    {"PlainName", QStringLiteral("/usr/bin/Tarnwick"), QStringLiteral("Tarnwick")},
    {"UpperCaseWithExtension", QStringLiteral("TARNWICK.bin"), QStringLiteral("Tarnwick")},
    // Everything from the first dot goes; the first letter keeps its case.
    {"SeveralDots", QStringLiteral("/x/tarnWick.a.b"), QStringLiteral("tarnwick")},
    {"FolderWithDot", QStringLiteral("/opt/v1.2/TarnWick"), QStringLiteral("Tarnwick")},
    // A name that starts with a dot has nothing before it: the title is empty.
    {"HiddenFile", QStringLiteral("/x/.hidden"), QString()},
    {"SingleLetter", QStringLiteral("a"), QStringLiteral("a")},
    {"SingleCapital", QStringLiteral("/bin/A"), QStringLiteral("A")},
    {"TrailingSlash", QStringLiteral("/usr/bin/"), QString()},
    {"Empty", QString(), QString()},
    {"NonAsciiLetters", QStringLiteral("/x/\u00C9CRAN\u00C9"), QStringLiteral("\u00C9cran\u00E9")},
    {"DigitsAndUnderscores", QStringLiteral("/x/TOOL_2X"), QStringLiteral("Tool_2x")},
    {"DotRightAfterFirstLetter", QStringLiteral("/x/Q.EXE"), QStringLiteral("Q")},
};

class ApplicationTitleCase : public testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleCase, FromPath)
{
    EXPECT_EQ(ApplicationTitleFromPath(GetParam().path), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Table, ApplicationTitleCase, testing::ValuesIn(TitleCases),
                         [](const testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

// The running application's title comes from its own executable.
TEST(ApplicationTitle, OfTheRunningApplication)
{
    ASSERT_NE(Application, nullptr);
    EXPECT_EQ(Application->Title(), ApplicationTitleFromPath(QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(Application->Title().isEmpty());
}

struct DisplayCase {
    const char* name;
    QString message;
    QString shown;
};

void PrintTo(const DisplayCase& c, std::ostream* out)
{
    *out << c.name << " \"" << c.message.toStdString() << "\"";
}

const DisplayCase DisplayCases[] = {
    {"Letter", QStringLiteral("abc"), QStringLiteral("abc.")},
    {"AlreadyADot", QStringLiteral("abc."), QStringLiteral("abc.")},
    {"Empty", QString(), QString()},
    {"CloseParenthesis", QStringLiteral("x)"), QStringLiteral("x)")},
    {"Exclamation", QStringLiteral("x!"), QStringLiteral("x!")},
    {"Hyphen", QStringLiteral("x-"), QStringLiteral("x-")},
    {"Comma", QStringLiteral("x,"), QStringLiteral("x,")},
    {"Space", QStringLiteral("x "), QStringLiteral("x ")},
    {"Slash", QStringLiteral("x/"), QStringLiteral("x/.")},
    {"Digit", QStringLiteral("x9"), QStringLiteral("x9.")},
    {"Question", QStringLiteral("x?"), QStringLiteral("x?.")},
    {"Quote", QStringLiteral("'x'"), QStringLiteral("'x'")},
    {"QuoteAfterLetter", QStringLiteral("x'y"), QStringLiteral("x'y.")},
    {"Accented", QStringLiteral("caf\u00E9"), QStringLiteral("caf\u00E9.")},
    {"OnlyADot", QStringLiteral("."), QStringLiteral(".")},
    {"DotInsideOnly", QStringLiteral("a.b"), QStringLiteral("a.b.")},
    {"NewlineAtEnd", QStringLiteral("line\n"), QStringLiteral("line\n")},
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
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QString message = QStringLiteral("Error") + QChar(char16_t(u));
        const QString expected = u > 0x2E ? message + u'.' : message;
        EXPECT_EQ(ErrorDisplayText(message), expected) << "U+" << std::hex << unsigned(u);
    }
}

TEST(ErrorDisplayText, OnlyTheLastCharacterCounts)
{
    // A character at or below "." earlier in the text changes nothing.
    EXPECT_EQ(ErrorDisplayText(QStringLiteral("a.b")), QStringLiteral("a.b."));
    EXPECT_EQ(ErrorDisplayText(QStringLiteral("b!a")), QStringLiteral("b!a."));
    EXPECT_EQ(ErrorDisplayText(QStringLiteral("a!")), QStringLiteral("a!"));
    // A character outside the 16-bit range ends above ".".
    const QString emoji = QStringLiteral("done \U0001F600");
    EXPECT_EQ(ErrorDisplayText(emoji), emoji + u'.');
}

} // namespace
