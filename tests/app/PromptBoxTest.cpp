#include "WindowFixture.h"

#include "BuildPrompt.h"

#include <QLocale>

#include <algorithm>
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

} // namespace
