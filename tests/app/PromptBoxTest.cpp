#include "WindowFixture.h"

#include "BuildPrompt.h"

#include <QLocale>

#include <QTest>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using PromptBoxTest = WindowFixture;

TEST_F(PromptBoxTest, ShowsTheCandidateAsAPlainYesNoCancelQuestion)
{
    Bytes input(40, 0x07);
    const Bytes candidate = hexBytes("03 00 00 C0 3F");
    std::copy(candidate.begin(), candidate.end(), input.begin() + 20);
    const auto boxes = openWith(folder.write("in.lub", input), {QMessageBox::No});

    ASSERT_EQ(boxes.size(), 1u);
    const SeenBox& box = boxes[0];
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    EXPECT_EQ(box.text, QString::fromStdString(BuildPrompt(input, 20, separator)));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Replace 0x00000014 : 1")));
    EXPECT_EQ(box.title, QStringLiteral("Replace?"));
    EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No"),
                                        QStringLiteral("Cancel")}));
    EXPECT_EQ(box.defaultButton, QStringLiteral("Yes"));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.textFormat, Qt::PlainText);
    EXPECT_TRUE(box.fixedPitch) << "the dump's columns need a fixed-width font";
    EXPECT_TRUE(box.applicationModal);
}

TEST_F(PromptBoxTest, PromptsComeInInputOrderWithInputOffsets)
{
    // After a Yes at 1 the next tag is still shown at its input offset 8.
    const auto boxes = openWith(folder.write("in.lub", hexBytes("41 03 00 00 80 3F 41 41 03 00 00 00 40")),
                                {QMessageBox::Yes, QMessageBox::No});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Replace 0x00000001 : 1")));
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("Replace 0x00000008 : 2")));
}

// Enter, n and Escape that reach the first prompt together, as a fast
// typist's keys do while the program is busy, answer one question each: Yes,
// No, then Cancel at the third, which copies it and the rest unchanged.
TEST_F(PromptBoxTest, KeysTypedInOneBurstAnswerOneQuestionEach)
{
    const QString input = folder.write("in.lub", hexBytes("41 03 00 00 80 3F 41 03 00 00 00 40 41 03 00 00 40 40 42"));
    ModalScript script;
    script.chooseFile(input).typeAhead({Qt::Key_Return, Qt::Key_N, Qt::Key_Escape});
    clickOpen(script);
    EXPECT_EQ(saveAs("out.lub"),
              hexBytes("41 03 00 00 00 00 00 00 F0 3F 41 03 00 00 00 40 41 03 00 00 40 40 42"));
}

// Four candidates of 1.0 and the file they make when all are widened.
Bytes fourSingles() { return hexBytes("41 03 00 00 80 3F 03 00 00 80 3F 03 00 00 80 3F 03 00 00 80 3F 42"); }
Bytes fourDoubles()
{
    return hexBytes("41 03 00 00 00 00 00 00 F0 3F 03 00 00 00 00 00 00 F0 3F 03 00 00 00 00 00 00 F0 3F"
                    " 03 00 00 00 00 00 00 F0 3F 42");
}

// `count` Enters, each `apartMs` after the one before.
std::vector<Keystroke> enters(int count, int apartMs)
{
    return std::vector<Keystroke>(std::size_t(count), Keystroke{apartMs, Qt::Key_Return});
}
std::vector<Keystroke> operator+(std::vector<Keystroke> keys, const std::vector<Keystroke>& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

struct TypingCase {
    const char* name;
    std::vector<Keystroke> keys; // typed from the first of four prompts on
    bool reachesTheWindow;       // the key past the series presses Open
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

const TypingCase TypingCases[] = {
    {"OneEnterMoreThanTheCandidates", enters(5, 150), false},
    {"TwoEntersMoreThanTheCandidates", enters(6, 150), false},
    // Held from the last answer on: the keyboard repeats it after its delay.
    {"EnterHeldAfterTheLastAnswer", enters(4, 150) + std::vector<Keystroke>{{660, Qt::Key_Return, true},
                                                                            {33, Qt::Key_Return, true},
                                                                            {33, Qt::Key_Return, true}},
     false},
    // Once the typing has paused, Enter presses the focused Open again.
    {"EnterAfterAPause", enters(4, 150) + enters(1, 1000), true},
};

class KeysPastTheLastPrompt : public WindowFixture, public testing::WithParamInterface<TypingCase> {};

// A typist a key or two ahead of the boxes: the keys past the last prompt
// must not press Open (a second Enter would then take the same file again
// and start its prompts over, losing the answered series), and Save writes
// the series answered.
TEST_P(KeysPastTheLastPrompt, LeaveTheAnsweredSeriesHeld)
{
    ModalScript prompts;
    prompts.chooseFile(folder.write("in.lub", fourSingles()))
        .typeKeys(GetParam().keys, window)
        .answeredByTyping()
        .answeredByTyping()
        .answeredByTyping();
    clickOpen(prompts);
    EXPECT_EQ(prompts.boxes().size(), 4u);

    // The keys still coming, with the window shown: an Open dialog that no
    // key should have opened is an unscripted modal here.
    ModalScript after;
    if (GetParam().reachesTheWindow)
        after.cancelDialog();
    after.run([&prompts] { EXPECT_TRUE(QTest::qWaitFor([&prompts] { return !prompts.typing(); }, 10000)); });
    EXPECT_EQ(saveAs("out.lub"), fourDoubles());
}

INSTANTIATE_TEST_SUITE_P(Table, KeysPastTheLastPrompt, testing::ValuesIn(TypingCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
