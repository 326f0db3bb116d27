// A second baseline: the same four controls on a plain Qt window, without the
// program's platform layer, form description or resources.
#include "ShownSignal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ShownSignal shown;
    QWidget window;
    window.resize(192, 78);
    (new QLabel(QStringLiteral("Off:"), &window))->setGeometry(37, 20, 17, 13);
    (new QLineEdit(QStringLiteral("0"), &window))->setGeometry(64, 16, 121, 21);
    (new QPushButton(QStringLiteral("Open"), &window))->setGeometry(16, 48, 75, 25);
    (new QPushButton(QStringLiteral("Save"), &window))->setGeometry(112, 48, 75, 25);
    window.show();
    return application.exec();
}
