/*
 * Checks the main window through its Qt widgets: where the controls stand, the frame, tab order,
 * font and icon, what the offset field accepts and which dialogs the buttons open. The fixture
 * builds and exposes a new window for each test, so focus and field text start afresh. Tests that
 * open a modal dialog queue its answer in a ModalScript first, run the key or click inside that
 * script, and then read the dialogs it recorded.
 */
#include "WindowFixture.h"

#include "TApplication.h"

#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>

#include <string>
#include <vector>

namespace {

using WindowTest = WindowFixture;

// The class name is compared exactly, so a control replaced by a subclass with its own meta-object
// fails even if it looks the same.
struct ControlCase {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* text;
};

TEST_F(WindowTest, ControlsStandWhereDesigned)
{
    // Rectangles are x, y, width and height relative to the parent widget. Edit1 covers x 64 to
    // 184, that is 64 + 121 - 1.
    const ControlCase controls[] = {
        {"Button1", "QPushButton", {16, 48, 75, 25}, "Open"},
        {"Button2", "QPushButton", {112, 48, 75, 25}, "Save"},
        {"Edit1", "QLineEdit", {64, 16, 121, 21}, "0"},
    };
    for (const auto& c : controls) {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_STREQ(widget->metaObject()->className(), c.kind) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        // Read as a property because QWidget has no text() of its own; this lets one loop serve
        // buttons and line edit alike.
        EXPECT_EQ(widget->property("text").toString(), QString::fromLatin1(c.text)) << c.name;
    }

    // The label keeps its place and grows to its text where the stand-in font is wider.
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Off:"));
    EXPECT_EQ(label->pos(), QPoint(37, 20));
    EXPECT_GE(label->width(), 17);
    EXPECT_GE(label->height(), 13);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    // QRect::right() is the last column inside, left + width - 1: a 17-wide label at x 37 ends at
    // 53, and 27 is the widest that stays clear of Edit1 at 64.
    EXPECT_LT(label->geometry().right(), 64) << "the label runs into the offset field";
}

TEST_F(WindowTest, FrameAndPlacement)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(window->objectName(), QStringLiteral("Form1"));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_NE(window->minimumSize(), window->maximumSize()) << "the frame must be sizeable";
    EXPECT_EQ(window->findChild<QMenuBar*>(), nullptr);

    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(320, 246));
    // frameGeometry() includes the window manager's decoration and size() does not, so the
    // difference is zero on a platform that draws no frame.
    const QSize frame = window->frameGeometry().size() - window->size();
    if (frame.width() > 0 || frame.height() > 0)
        EXPECT_EQ(window->frameGeometry().size(), QSize(200, 105));
    else
        EXPECT_EQ(window->size(), QSize(192, 78)) << "no frame here: the client area stands in";
}

TEST_F(WindowTest, TabOrderStartsAtOpen)
{
    EXPECT_EQ(QApplication::focusWidget(), button("Button1"));
    // The focus chain also lists widgets that Tab skips, so these two lines demand direct
    // neighbours; the key presses below check where focus really goes.
    EXPECT_EQ(button("Button1")->nextInFocusChain(), button("Button2"));
    EXPECT_EQ(button("Button2")->nextInFocusChain(), offsetField());
    QTest::keyClick(button("Button1"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button("Button2"));
    QTest::keyClick(button("Button2"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), offsetField());
}

TEST_F(WindowTest, EnterOnTheFocusedButtonClicksIt)
{
    ModalScript script;
    // Queued before the key is sent, since the dialog is modal and the key press does not return
    // until it closes.
    script.cancelDialog();
    script.run([this] { QTest::keyClick(button("Button1"), Qt::Key_Return); });
    ASSERT_EQ(script.dialogs().size(), 1u);
    EXPECT_FALSE(script.dialogs()[0].saving);
}

TEST_F(WindowTest, FontAsksForTheClassicSansAtEightPoints)
{
    const QFont font = window->font();
    // QFont reports the family asked for, installed or not; QFontInfo below reports the face
    // actually matched.
    EXPECT_EQ(font.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(font.pointSize(), 8);
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);
    EXPECT_FALSE(QFontInfo(font).family().isEmpty()) << "a stand-in face is found";
    EXPECT_EQ(button("Button1")->font().pointSize(), 8);
}

TEST_F(WindowTest, IconIsTheApplicationsOwn)
{
    const QIcon icon(QStringLiteral(":/MAINICON"));
    ASSERT_FALSE(icon.isNull()) << "no MAINICON in the resources";
    // value(0) gives an invalid size for an empty list, so an icon without sizes fails here
    // instead of reading out of range.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(32, 32));
    const QImage image(QStringLiteral(":/MAINICON"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 17) << "16 colours and a transparent entry";
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // Equal cache keys mean both icons share the same data, which is stricter than looking alike.
    EXPECT_EQ(window->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST_F(WindowTest, OffsetFieldTakesAnyText)
{
    QTest::keyClicks(offsetField(), QStringLiteral("xyz $"));
    EXPECT_EQ(offsetField()->text(), QStringLiteral("0xyz $"));
}

// Each button opens its own dialog (Open offers to open, Save to save), both
// filtered to Lua files and offering the name last chosen in them.
TEST_F(WindowTest, ButtonsOpenTheirDialogsFilteredAndRememberingTheLastName)
{
    struct Case {
        const char* button;
        bool saving;
    };
    const QString input = folder.write("first.lub", hexBytes("41 42"));
    for (const Case& c : {Case{"Button1", false}, Case{"Button2", true}}) {
        ModalScript first;
        first.chooseFile(input);
        click(c.button, first);
        // The second opening on the same form shows what the first choice left behind; cancelling
        // it changes nothing further.
        ModalScript second;
        second.cancelDialog();
        click(c.button, second);

        ASSERT_EQ(second.dialogs().size(), 1u) << c.button;
        const SeenDialog& seen = second.dialogs()[0];
        EXPECT_EQ(seen.saving, c.saving) << c.button;
        EXPECT_EQ(seen.nameFilters, QStringList{QStringLiteral("lua files (*.lub)")}) << c.button;
        EXPECT_EQ(seen.selectedNameFilter, QStringLiteral("lua files (*.lub)")) << c.button;
        EXPECT_EQ(seen.offeredFileName, QStringLiteral("first.lub")) << c.button;
        EXPECT_TRUE(seen.defaultSuffix.isEmpty()) << c.button;
        if (c.saving)
            EXPECT_FALSE(seen.confirmsOverwrite) << "the save dialog asks before replacing a file";
    }
}

} // namespace
