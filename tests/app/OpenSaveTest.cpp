/*
 * Drives the real window through Open, its prompts and Save, then compares the saved bytes. Open
 * loads a file and asks about each 03 tag beyond the typed offset: Yes widens the four-byte float
 * after the tag to an eight-byte double, No leaves it, and Cancel ends the prompts but keeps
 * earlier answers. The result stays in the window until another file is opened, so Save can write
 * it more than once. The offset has to be typed before Open, which reads it.
 */
#include "WindowFixture.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using Button = QMessageBox::StandardButton;
constexpr Button Yes = QMessageBox::Yes;
constexpr Button No = QMessageBox::No;
constexpr Button Cancel = QMessageBox::Cancel;

// Four constants 1.0, 2.0, 1.5, -2.5 after tags at 0, 5, 10, 15, and a stray tag.
const char* const FourConstants = "03 00 00 80 3F 03 00 00 00 40 03 00 00 C0 3F 03 00 00 20 C0 03 41";

struct OpenSaveCase {
    const char* name;
    const char* input;
    const char* offsetText;
    // One answer for each prompt due, so the length is also the expected prompt count. Cancel can
    // only come last, as nothing is asked after it.
    std::vector<Button> answers;
    const char* saved;
};

// In AllYes the tag at 20 has just the byte 41 after it. The three missing bytes count as zero,
// giving float bits 0x00000041, or 65 x 2^-149, which widens to 00 00 00 00 00 40 00 37; two input
// bytes become nine. YesNoYesCancel stops at 15, so that stray tag is never offered.
const OpenSaveCase openSaveCases[] = {
    {"ExampleYes", "41 03 00 00 C0 3F 42", "0", {Yes}, "41 03 00 00 00 00 00 00 F8 3F 42"},
    {"ExampleNo", "41 03 00 00 C0 3F 42", "0", {No}, "41 03 00 00 C0 3F 42"},
    {"ExampleCancel", "41 03 00 00 C0 3F 42", "0", {Cancel}, "41 03 00 00 C0 3F 42"},
    {"YesNoYesCancel", FourConstants, "-1", {Yes, No, Yes, Cancel},
     "03 00 00 00 00 00 00 F0 3F 03 00 00 00 40 03 00 00 00 00 00 00 F8 3F 03 00 00 20 C0 03 41"},
    {"AllYes", FourConstants, "-1", {Yes, Yes, Yes, Yes, Yes},
     "03 00 00 00 00 00 00 F0 3F 03 00 00 00 00 00 00 00 40 03 00 00 00 00 00 00 F8 3F "
     "03 00 00 00 00 00 00 04 C0 03 00 00 00 00 00 40 00 37"},
    {"HexOffsetSkipsEarlierTags", FourConstants, "$9", {Yes, No, No},
     "03 00 00 80 3F 03 00 00 00 40 03 00 00 00 00 00 00 F8 3F 03 00 00 20 C0 03 41"},
    {"OffsetWithLeadingBlank", FourConstants, " 14", {Cancel}, FourConstants},
    {"EmptyFile", "", "0", {}, ""},
    {"NoTags", "00 01 02 04 05", "0", {}, "00 01 02 04 05"},
};

class OpenSaveCases : public WindowFixture, public testing::WithParamInterface<OpenSaveCase> {};

TEST_P(OpenSaveCases, SaveWritesTheAnsweredImage)
{
    const OpenSaveCase& c = GetParam();
    offsetField()->setText(QString::fromLatin1(c.offsetText));
    const auto boxes = openWith(folder.write("in.lub", hexBytes(c.input)), c.answers);
    EXPECT_EQ(boxes.size(), c.answers.size());
    for (const SeenBox& box : boxes)
        EXPECT_EQ(box.title, QStringLiteral("Replace?"));
    EXPECT_EQ(toHex(saveAs("out.lub")), toHex(hexBytes(c.saved)));
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, OpenSaveCases, testing::ValuesIn(openSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

using OpenSaveTest = WindowFixture;

TEST_F(OpenSaveTest, KeysAndTheCloseBoxAnswerPrompts)
{
    const QString input = folder.write("in.lub", hexBytes(FourConstants));
    // With -1 the search reaches the tag at 0, so the first key in each case answers for the
    // constant 1.0.
    offsetField()->setText(QStringLiteral("-1"));
    struct KeyCase {
        const char* name;
        std::function<void(ModalScript&)> answer;
        const char* saved;
    };
    const KeyCase cases[] = {
        {"EnterIsYes", [](ModalScript& s) { s.pressKey(Qt::Key_Return).press(Cancel); },
         "03 00 00 00 00 00 00 F0 3F 03 00 00 00 40 03 00 00 C0 3F 03 00 00 20 C0 03 41"},
        {"EscapeIsCancel", [](ModalScript& s) { s.pressKey(Qt::Key_Escape); }, FourConstants},
        {"CloseBoxIsCancel", [](ModalScript& s) { s.closeBox(); }, FourConstants},
        {"YKeyIsYes", [](ModalScript& s) { s.pressKey(Qt::Key_Y).pressKey(Qt::Key_Escape); },
         "03 00 00 00 00 00 00 F0 3F 03 00 00 00 40 03 00 00 C0 3F 03 00 00 20 C0 03 41"},
        {"NKeyIsNo", [](ModalScript& s) { s.pressKey(Qt::Key_N).pressKey(Qt::Key_Escape); },
         FourConstants},
    };
    // All cases share one window. Each Open reads the input afresh, so a Yes from an earlier case
    // does not carry over.
    for (const auto& c : cases) {
        ModalScript script;
        script.chooseFile(input);
        c.answer(script);
        clickOpen(script);
        EXPECT_EQ(toHex(saveAs("out.lub")), toHex(hexBytes(c.saved))) << c.name;
    }
}

TEST_F(OpenSaveTest, SaveBeforeAnyOpenWritesAnEmptyFile)
{
    // Old content in the target tells an empty file written by Save from no write at all.
    folder.write("out.lub", hexBytes("AA BB"));
    EXPECT_TRUE(saveAs("out.lub").empty());
}

TEST_F(OpenSaveTest, SecondSaveWritesTheSameImageAgain)
{
    openWith(folder.write("in.lub", hexBytes("41 03 00 00 C0 3F 42")), {Yes});
    const Bytes first = saveAs("first.lub");
    EXPECT_EQ(toHex(first), "41 03 00 00 00 00 00 00 F8 3F 42");
    EXPECT_EQ(toHex(saveAs("first.lub")), toHex(first)) << "the same name offered again";
    EXPECT_EQ(toHex(saveAs("second.lub")), toHex(first));
}

TEST_F(OpenSaveTest, SecondOpenAloneDecidesWhatIsSaved)
{
    const QString input = folder.write("in.lub", hexBytes("41 03 00 00 C0 3F 42"));
    openWith(input, {Yes});
    // The input on disk still holds the float, because Yes changes only the image in the window.
    openWith(input, {No});
    EXPECT_EQ(toHex(saveAs("out.lub")), "41 03 00 00 C0 3F 42");
}

TEST_F(OpenSaveTest, CancelledDialogsChangeNothing)
{
    // Yes makes the held image differ from in.lub, so the last check would notice a lost answer.
    openWith(folder.write("in.lub", hexBytes("41 03 00 00 C0 3F 42")), {Yes});

    ModalScript cancelOpen;
    cancelOpen.cancelDialog();
    clickOpen(cancelOpen);

    folder.write("kept.lub", hexBytes("AA"));
    ModalScript cancelSave;
    cancelSave.cancelDialog();
    clickSave(cancelSave);
    EXPECT_EQ(toHex(folder.read("kept.lub")), "AA") << "a cancelled Save wrote";

    EXPECT_EQ(toHex(saveAs("out.lub")), "41 03 00 00 00 00 00 00 F8 3F 42");
}

TEST_F(OpenSaveTest, OpenReadsTheOffsetFieldAtEachOpen)
{
    const QString input = folder.write("in.lub", hexBytes(FourConstants));
    // 0x0E is 14, so the tag at 15 is the first one offered.
    offsetField()->setText(QStringLiteral("0x0E"));
    openWith(input, {Cancel});
    // 100 lies past the 22 bytes of input: no prompt is due, yet the file is still loaded whole.
    offsetField()->setText(QStringLiteral("100"));
    openWith(input, {});
    EXPECT_EQ(toHex(saveAs("out.lub")), toHex(hexBytes(FourConstants)));
}

TEST_F(OpenSaveTest, ClosingWithAnUnsavedImageAsksNothing)
{
    openWith(folder.write("in.lub", hexBytes("41 03 00 00 C0 3F 42")), {Yes});
    ModalScript none;
    none.run([this] { EXPECT_TRUE(window->close()); });
    EXPECT_FALSE(window->isVisible());
}

TEST_F(OpenSaveTest, LargeFileRoundTrips)
{
    // 16 MiB with a tag near the end, answered Yes.
    Bytes input(16u << 20, 0x41);
    // 0x01000000 - 6 = 0x00FFFFFA, which leaves room for the tag, its four float bytes and one
    // trailing 41.
    const std::size_t tag = input.size() - 6;
    input[tag] = 0x03;
    input[tag + 1] = 0x00;
    input[tag + 2] = 0x00;
    input[tag + 3] = 0xC0;
    input[tag + 4] = 0x3F;
    const auto boxes = openWith(folder.write("big.lub", input), {Yes});
    ASSERT_EQ(boxes.size(), 1u);
    // The compared text stops before the decimal separator, which follows the locale.
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Replace 0x00FFFFFA : 1")));
    const Bytes saved = saveAs("big-out.lub");
    ASSERT_EQ(saved.size(), input.size() + 4);
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + tag + 1, saved.begin()));
    // The last nine bytes are the double 1.5 and the trailing 41, moved up by four.
    EXPECT_EQ(toHex(Bytes(saved.end() - 9, saved.end())), "00 00 00 00 00 00 F8 3F 41");
}

} // namespace
