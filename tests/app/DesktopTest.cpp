// What desktops need of the window: its controls whole inside the client
// area, prompts that keep their place and lines, the icon at every size with
// a desktop entry of the same name, titled dialogs, and the offset field
// ready for a correction after an invalid offset.
#include "WindowFixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QSettings>
#include <QApplication>
#include <QEvent>
#include <QRect>

#include <algorithm>

namespace {

using DesktopTest = WindowFixture;

TEST_F(DesktopTest, ClientAreaHoldsEveryControl)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->isVisible(); }));
    QTest::qWait(200); // a frame told only after mapping resizes the window once more
    const QSize frame = window->frameGeometry().size() - window->size();
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        EXPECT_GT(frame.height(), 105 - 78) << "Qt's own title bar, thicker than designed, is what this is about";
    }
    EXPECT_GE(window->width(), 192);
    EXPECT_GE(window->height(), 78);
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(window->rect().contains(control->geometry()))
            << control->objectName().toStdString() << " is cut off by a "
            << window->width() << " x " << window->height() << " client area";
}

TEST_F(DesktopTest, PromptsKeepOneWidthAndTheirLinesWhole)
{
    // 1.5, the lowest single (the longest value), 0 and NAN: values of every length.
    const QString input = folder.write(
        "in.lub", hexBytes("00 03 00 00 C0 3F 03 FF FF 7F FF 03 00 00 00 00 03 00 00 C0 7F"));
    const auto boxes = openWith(input, {QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No});
    ASSERT_EQ(boxes.size(), 4u);
    for (const SeenBox& box : boxes) {
        const std::string firstLine = box.text.section(u'\r', 0, 0).toStdString();
        EXPECT_EQ(box.width, boxes[0].width) << firstLine;
        EXPECT_TRUE(box.linesWhole) << firstLine;
        EXPECT_TRUE(box.onScreen) << firstLine;
        EXPECT_TRUE(box.fixedPitch) << firstLine;
    }
}

// Where a box over the window belongs: centred on it, then moved as little as
// it takes to lie inside the screen's available area.
QRect centredInside(QSize box, const QRect& owner, const QRect& area)
{
    QRect placed(QPoint(0, 0), box);
    placed.moveCenter(owner.center());
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    return placed;
}

// Candidates of every width, with the window where it was designed, near each
// edge of the screen and partly off it: every prompt of the Open has one
// frame, centred on the window and inside the available area.
TEST_F(DesktopTest, PromptsStayPutCentredOnTheWindowInsideTheScreen)
{
    const QRect area = window->screen()->availableGeometry();
    const struct {
        const char* name;
        QPoint topLeft;
    } places[] = {
        {"Designed", {320, 246}},
        {"NearTheRightEdge", {area.right() - 150, 246}},
        {"NearTheBottomRight", {area.right() - 150, area.bottom() - 80}},
        {"PartlyOffTheTopLeft", {area.left() - 120, area.top() - 60}},
    };
    const QString input = folder.write(
        "in.lub", hexBytes("00 03 00 00 C0 3F 03 FF FF 7F FF 03 00 00 00 00 03 00 00 20 C0"));
    for (const auto& place : places) {
        window->move(place.topLeft);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == place.topLeft; }))
            << place.name;
        window->activateWindow(); // as it is when the user clicks Open
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << place.name;
        const auto boxes = openWith(input, {QMessageBox::No, QMessageBox::No, QMessageBox::No, QMessageBox::No});
        ASSERT_EQ(boxes.size(), 4u) << place.name;
        const QRect expected = centredInside(boxes[0].frame.size(), window->frameGeometry(), area);
        for (const SeenBox& box : boxes) {
            const std::string firstLine = box.text.section(u'\r', 0, 0).toStdString();
            EXPECT_EQ(box.frame, boxes[0].frame) << place.name << ": " << firstLine;
            EXPECT_TRUE(area.contains(box.frame)) << place.name << ": " << firstLine;
            EXPECT_LE((box.frame.topLeft() - expected.topLeft()).manhattanLength(), 2)
                << place.name << ": at " << box.frame.x() << "," << box.frame.y() << ", not "
                << expected.x() << "," << expected.y();
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << place.name << ": the prompt outlives its Open";
    }
}

// The prompts of one Open keep the activation from one to the next: the
// window stays blocked until the last is answered, so that keys typed ahead
// never reach its buttons.
TEST_F(DesktopTest, WindowStaysBlockedFromOnePromptToTheNext)
{
    struct UnblockCounter : QObject {
        int unblocked = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::WindowUnblocked)
                ++unblocked;
            return false;
        }
    } counter;
    window->installEventFilter(&counter);
    const QString input = folder.write("in.lub", hexBytes("00 03 00 00 C0 3F 03 00 00 80 3F 03 00 00 00 40 41"));
    const auto boxes = openWith(input, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 3u);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    window->removeEventFilter(&counter);
    // Once when the file dialog closes, once after the last prompt.
    EXPECT_EQ(counter.unblocked, 2) << "the window was unblocked between prompts";
}

TEST_F(DesktopTest, InvalidOffsetLeavesTheFieldReadyForACorrection)
{
    offsetField()->setText(QStringLiteral("12x"));
    ModalScript script;
    script.chooseFile(folder.write("in.lub", hexBytes("41 03 00 00 80 3F")));
    script.press(QMessageBox::Ok);
    clickOpen(script);
    ASSERT_EQ(script.dialogs().size(), 1u) << "the file is chosen before the offset is read";
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("'12x' is not a valid integer value."));
    EXPECT_EQ(script.boxes()[0].icon, QMessageBox::Critical);

    // Once the error box has closed and the window is active again (the
    // window manager's part), typing replaces the faulty offset.
    EXPECT_EQ(window->focusWidget(), offsetField());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(QApplication::focusWidget(), offsetField())
        << "focus is on " << (QApplication::focusWidget() != nullptr
                                  ? QApplication::focusWidget()->objectName().toStdString()
                                  : std::string("nothing"));
    EXPECT_EQ(offsetField()->selectedText(), QStringLiteral("12x"));
    QTest::keyClicks(offsetField(), QStringLiteral("16"));
    EXPECT_EQ(offsetField()->text(), QStringLiteral("16"));
}

TEST_F(DesktopTest, FileDialogsAreTitled)
{
    struct Case {
        const char* button;
        QString title;
    };
    for (const Case& c : {Case{"Button1", QStringLiteral("Open")}, Case{"Button2", QStringLiteral("Save As")}}) {
        ModalScript script;
        script.cancelDialog();
        click(c.button, script);
        ASSERT_EQ(script.dialogs().size(), 1u) << c.button;
        EXPECT_EQ(script.dialogs()[0].title, c.title) << c.button;
    }
}

// Every size is the picture drawn for it, not a scaled 32 x 32: at multiples
// of 32 each design pixel is a square of pixels, at 16 and 48 it is its own.
TEST_F(DesktopTest, WindowIconHasEverySize)
{
    const QImage design(QStringLiteral(":/MAINICON"));
    ASSERT_EQ(design.size(), QSize(32, 32));
    const QIcon icon = window->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QString file = size == 32 ? QStringLiteral(":/MAINICON")
                                        : QStringLiteral(":/icons/%1x%1/tarnwick.png").arg(size);
        const QImage drawn(file);
        ASSERT_EQ(drawn.size(), QSize(size, size)) << file.toStdString();
        EXPECT_EQ(drawn.format(), QImage::Format_Indexed8) << "drawn in the 16 colours, no blending";
        EXPECT_LE(drawn.colorCount(), 17);
        const QImage shown = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, drawn.convertToFormat(QImage::Format_ARGB32)) << "the window shows another picture";
        if (size % 32 == 0) {
            const int scale = size / 32;
            const QImage argb = drawn.convertToFormat(QImage::Format_ARGB32);
            const QImage expected = design.convertToFormat(QImage::Format_ARGB32);
            int differing = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    differing += argb.pixel(x, y) != expected.pixel(x / scale, y / scale) ? 1 : 0;
            // Only the one-pixel outline is thinner than a scaled one.
            EXPECT_LE(differing, 4 * size * (scale - 1)) << "not the design picture";
        }
    }
}

TEST_F(DesktopTest, DesktopFileNameMatchesTheInstalledEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("tarnwick"));
    const QString entry = QStringLiteral(TARNWICK_RESOURCES_DIR "/") + QGuiApplication::desktopFileName()
                          + QStringLiteral(".desktop");
    ASSERT_TRUE(QFile::exists(entry)) << entry.toStdString();
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(desktop.value(QStringLiteral("Icon")).toString(), QStringLiteral("tarnwick"));
    EXPECT_EQ(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
}

} // namespace
