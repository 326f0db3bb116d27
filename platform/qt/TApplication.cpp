// The application object on Qt: a QApplication that gets only the program's
// name and Qt's own texts in the user's language, the event loop, and the
// message box and the prompt series' box over the main form.
#include "TApplication.h"

#include "ApplicationTitle.h"
#include "KeySettlingFilter.h"
#include "QtForm.h"
#include "QtMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A PNG from the resources, read as PNG only: a reader that may guess the
// format loads every image plugin Qt has (the SVG and JPEG libraries among
// them) to ask each whether it reads the file, which costs start-up time.
QPixmap PngResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {}; // a program built without the icons
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// MAINICON and the same picture drawn at the sizes that docks and launchers
// show, so that none of them is scaled up from 32 x 32.
QIcon ApplicationIcon()
{
    QIcon icon;
    icon.addPixmap(PngResource(QStringLiteral(":/MAINICON")));
    for (const int size : {16, 48, 64, 128, 256})
        icon.addPixmap(PngResource(QStringLiteral(":/icons/%1x%1/tarnwick.png").arg(size)));
    return icon;
}

// While the QApplication is made: Qt ends the program with abort() when it
// can open no display (no platform plugin, no X server); its message then
// goes to standard error and the program exits with a failure status.
class FatalMessageExits {
public:
    FatalMessageExits() { previous_ = qInstallMessageHandler(handle); }
    FatalMessageExits(const FatalMessageExits&) = delete;
    FatalMessageExits& operator=(const FatalMessageExits&) = delete;
    ~FatalMessageExits() { qInstallMessageHandler(previous_); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtFatalMsg) {
            previous_(type, context, message);
            return;
        }
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    static inline QtMessageHandler previous_ = nullptr;
};

} // namespace

struct TApplication::Backend {
    explicit Backend(const char* programName)
        : name(programName != nullptr && *programName != '\0' ? programName : "Tarnwick"),
          argv{name.data(), nullptr},
          application(argc, argv)
    {
        exitOnFatal.reset(); // the display is open: Qt's own handling again
        // Qt's texts (the prompt's buttons, the file dialogs) in the user's
        // language, from Qt's translations where they are installed; English
        // where they are not.
        auto* qtTexts = new QTranslator(&application);
        if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexts);
    }

    // QApplication keeps references to argc and argv: they live as long as it.
    QByteArray name;
    int argc = 1;
    char* argv[2];
    std::optional<FatalMessageExits> exitOnFatal {std::in_place};
    QApplication application;
    KeySettlingFilter keySettling; // goes first: Qt forgets a destroyed event filter
};

TApplication::TApplication(const char* programName)
    : backend_(std::make_unique<Backend>(programName))
{
    Application = this;
    title_ = ApplicationTitleFromPath(QCoreApplication::applicationFilePath().toStdString());
}

TApplication::~TApplication()
{
    forms_.clear(); // before the QApplication goes
    backend_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    QApplication::setApplicationName(QString::fromStdString(title_));
    QApplication::setApplicationDisplayName(QString()); // captions stay as the forms set them
    // The desktop entry's name: on Wayland it is the window's app id, by which
    // docks find the entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnwick"));
    QApplication::setWindowIcon(ApplicationIcon());
    QApplication::setQuitOnLastWindowClosed(true);
}

int TApplication::Run()
{
    if (mainForm_ != nullptr)
        mainForm_->Show();
    return QApplication::exec();
}

MessageResult TApplication::ShowMessage(const std::string& text, const std::string& caption,
                                        const MessageBoxStyle& style)
{
    QWidget* owner = mainForm_ != nullptr ? QtWidgetOf(*mainForm_) : nullptr;
    return ShowMessageBox(owner, QString::fromStdString(text), QString::fromStdString(caption), style);
}

std::unique_ptr<TPromptSeries::Box> TApplication::OpenQuestionBox(const std::string& caption,
                                                                  const MessageBoxStyle& style)
{
    QWidget* owner = mainForm_ != nullptr ? QtWidgetOf(*mainForm_) : nullptr;
    return OpenQuestionDialog(owner, QString::fromStdString(caption), style);
}

void TApplication::SettleKeys() noexcept
{
    backend_->keySettling.Begin();
}

void TApplication::StopSettlingKeys() noexcept
{
    backend_->keySettling.End();
}
