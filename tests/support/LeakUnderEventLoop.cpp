// Leaks one block from a button handler run by Qt's event loop, and ends.
// In a sanitizer build LeakSanitizer must report it with the project's leak
// suppressions: one that matched a Qt library would hide it, and with it every
// leak of ours, since all of our code runs under Qt's frames.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

int* volatile lastBlock = nullptr;

void leakFromAHandler()
{
    lastBlock = new int[16]{};
    lastBlock = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] {
        leakFromAHandler();
        QApplication::quit();
    });
    QTimer::singleShot(0, &button, &QPushButton::click);
    return QApplication::exec();
}
