// The font and the layout of boxes that show text in columns.
#include "FixedPitchFont.h"
#include "MessageBox.h"
#include "ModalScript.h"
#include "TApplication.h"

#include <QFont>
#include <QFontInfo>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the font table. Both sizes are compared for each row, but the candidate itself need
// only come back unchanged when keptAsItIs is set.
struct FontCase {
    const char* name;
    QFont candidate;
    bool keptAsItIs; // already fixed-pitch
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FontCase; a failed case is then shown by name instead of as raw bytes.
void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

// A font sized in pixels reports -1 as its point size, which gives the table a case where only the
// pixel size is meaningful.
QFont atPixels(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// Proportional faces stand for what a platform theme may report as "fixed".
const FontCase FontCases[] = {
    {"ProportionalSans", QFont(QStringLiteral("DejaVu Sans"), 11), false},
    {"ProportionalSerifInPixels", atPixels(QStringLiteral("DejaVu Serif"), 20), false},
    {"MissingFamily", QFont(QStringLiteral("No Such Face Anywhere"), 14), false},
    {"Monospace", QFont(QStringLiteral("DejaVu Sans Mono"), 9), true},
};

class FixedPitchFontFor : public testing::TestWithParam<FontCase> {};

TEST_P(FixedPitchFontFor, ResolvesToAFixedPitchFaceOfTheSameSize)
{
    const FontCase& c = GetParam();
    const QFont chosen = FixedPitchFont(c.candidate);
    // QFontInfo describes the face that was actually matched, while QFont only repeats the
    // request. For a missing family only the former tells whether the text will line up in
    // columns.
    EXPECT_TRUE(QFontInfo(chosen).fixedPitch()) << QFontInfo(chosen).family().toStdString();
    // A QFont holds one size unit and reads -1 for the other: the 11-point row compares 11 and -1,
    // the 20-pixel row -1 and 20. Checking both catches a size carried over in the wrong unit.
    EXPECT_EQ(chosen.pointSizeF(), c.candidate.pointSizeF());
    EXPECT_EQ(chosen.pixelSize(), c.candidate.pixelSize());
    if (c.keptAsItIs) {
        EXPECT_EQ(chosen, c.candidate);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FixedPitchFontFor, testing::ValuesIn(FontCases),
                         [](const testing::TestParamInfo<FontCase>& info) { return info.param.name; });

TEST(FixedPitchFontFor, TheSystemsFixedFont)
{
    EXPECT_TRUE(QFontInfo(SystemFixedPitchFont()).fixedPitch());
}

// The answer is queued before the box opens. If no box was recorded, a default SeenBox comes back,
// so front() is not called on an empty list.
SeenBox show(const std::string& text, const std::string& sizingText)
{
    ModalScript script;
    script.press(QMessageBox::No);
    const MessageBoxStyle style{MessageButtons::YesNoCancel, MessageIcon::None, true, sizingText};
    script.run([&] { (void)Application->MessageBox(text, "Replace?", style); });
    return script.boxes().empty() ? SeenBox{} : script.boxes().front();
}

// Lines far past the 500 pixels where Qt's own box starts to wrap.
std::string line(char c, int count)
{
    // Parentheses select the count-and-character constructor; braces would prefer a list of
    // characters.
    return std::string(std::size_t(count), c);
}

TEST(LinesKeptBox, LongLinesStayWhole)
{
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"OneLongLine", line('A', 90)},
        {"LongLineAmongShortOnes", "short\r\n" + line('7', 100) + "\r\nshort"},
        {"LongWordsAndSpaces", line('x', 40) + " " + line('y', 40) + " " + line('z', 20)},
    };
    for (const auto& c : cases) {
        const SeenBox seen = show(c.text, "");
        EXPECT_TRUE(seen.linesWhole) << c.name;
        EXPECT_TRUE(seen.onScreen) << c.name;
        EXPECT_TRUE(seen.fixedPitch) << c.name;
    }
}

TEST(LinesKeptBox, OneWidthForTextsOfOneSizingText)
{
    // The first line has 21 + 49 + 1 = 71 columns, against 32 and 34 in the two real prompts, so
    // equal widths can only follow from the shared sizing text.
    const std::string widest = "Replace 0x00000000 : " + line('9', 49) + " \r\n\r\n" + line('-', 30);
    const int first = show("Replace 0x00000014 : 1.50000000 \r\n\r\n" + line('-', 30), widest).width;
    const int second = show("Replace 0x00000020 : -12.25000000 \r\n\r\n" + line('-', 30), widest).width;
    const int third = show(widest, widest).width;
    // Three boxes that never appeared would agree with each other too, so a real width is required
    // first.
    EXPECT_GT(first, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
}

// The widest prompt is measured once and kept for later boxes; a run with
// another sizing text, as after opening a file of another size, is measured
// afresh.
TEST(LinesKeptBox, EachSizingTextGetsItsOwnWidth)
{
    const std::string text = "Replace 0x00000014 : 1.50000000 ";
    const int narrow = show(text, line('9', 60)).width;
    const int wide = show(text, line('9', 90)).width;
    // Going back to the first sizing text after the wider one shows that a kept width does not
    // leak from one text to another.
    const int narrowAgain = show(text, line('9', 60)).width;
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(narrow, narrowAgain);
}

TEST(LinesKeptBox, NoWiderThanTheScreen)
{
    // Only the sizing text is huge. The five-column message still fits once the width is held to
    // the screen, so its line must stay whole.
    const SeenBox seen = show("short", line('W', 2000));
    EXPECT_TRUE(seen.onScreen) << seen.width << " frame " << seen.frame.width() << " available " << seen.available.width();
    EXPECT_TRUE(seen.linesWhole);
}

} // namespace
