// The window on a screen of more pixels per inch with Qt's own scaling
// switched off, where fonts given in points grow with the resolution: the
// controls must grow with them, none running into another.
#include "WindowFixture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtGlobal>

#include <string>

namespace {

using HighDpiLayoutTest = WindowFixture;

TEST_F(HighDpiLayoutTest, ScreenIsAtTheResolutionOfThisRun)
{
    const double expected = qEnvironmentVariable("TARNWICK_EXPECTED_DPI").toDouble();
    ASSERT_GT(expected, 96.0) << "no TARNWICK_EXPECTED_DPI for this run";
    EXPECT_EQ(window->screen()->logicalDotsPerInch(), expected);
    EXPECT_EQ(window->devicePixelRatio(), 1.0) << "Qt's scaling is on: not what this is about";
}

TEST_F(HighDpiLayoutTest, ControlsHoldTheirTextWithoutOverlapping)
{
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(controls.size(), 4);
    for (QWidget* control : controls) {
        const std::string name = control->objectName().toStdString();
        EXPECT_TRUE(window->rect().contains(control->geometry()))
            << name << " is cut off by a " << window->width() << " x " << window->height() << " client area";
        for (QWidget* other : controls)
            if (other != control)
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << name << " overlaps " << other->objectName().toStdString();
        const QFontMetrics metrics(control->font());
        const QString text = control->property("text").toString();
        EXPECT_GE(control->width(), metrics.horizontalAdvance(text)) << name;
        if (qobject_cast<QLabel*>(control) != nullptr)
            EXPECT_GE(control->height(), metrics.height()) << name;
        else // a field or a button: its text and its frame
            EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
    }
}

} // namespace
