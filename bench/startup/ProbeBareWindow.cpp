// The baseline: a bare Qt Widgets window of the same size, built the same way.
#include "ShownSignal.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ShownSignal shown;
    QWidget window;
    window.resize(192, 78);
    window.show();
    return application.exec();
}
