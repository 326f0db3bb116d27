// main() of the GUI tests: the real application object on the offscreen
// platform (unless another one is asked for), and a message handler that
// fails the running test on a broken signal-slot connection.
#include "TApplication.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

void failOnConnectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const bool brokenConnection = message.contains(QLatin1String("QObject::connect"))
                                  || message.contains(QLatin1String("No such slot"))
                                  || message.contains(QLatin1String("No such signal"));
    if (brokenConnection && testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        ADD_FAILURE() << "Qt: " << message.toStdString();
    // The offscreen platform cannot pass size hints on, and a click whose
    // release lands after its handler's modal boxes is not "accepted": noise.
    if (message.contains(QLatin1String("propagateSizeHints"))
        || message.contains(QLatin1String("not accepted by receiving widget")))
        return;
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (brokenConnection && testing::UnitTest::GetInstance()->current_test_info() == nullptr)
        std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(failOnConnectWarnings);
    testing::InitGoogleTest(&argc, argv);

    TApplication application(argv[0]);
    application.Initialize();
    return RUN_ALL_TESTS();
}
