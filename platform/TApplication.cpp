/*
 * Runs the Qt application: holds the forms, shows the main one and displays errors in message
 * boxes. Run enters the event loop, which delivers events through notify; an exception thrown by a
 * handler there goes to ShowException instead of unwinding into Qt's loop. Initialize uses the
 * title that the constructor derived from the executable's path.
 */
#include "TApplication.h"

#include "ApplicationTitle.h"
#include "Exception.h"

#include <QIcon>
#include <QWidget>

TApplication* Application = nullptr;

namespace detail {
ProgramArguments::ProgramArguments(const char* programName)
    : name(programName != nullptr && *programName != '\0' ? programName : "Tarnwick")
{
    argv[0] = name.data();
}
} // namespace detail

// Qt keeps using argc and argv for the application's lifetime, so they live in a base object, not
// in locals.
TApplication::TApplication(const char* programName)
    : ProgramArguments(programName), QApplication(argc, argv)
{
    Application = this;
    title_ = ApplicationTitleFromPath(applicationFilePath());
}

TApplication::~TApplication()
{
    forms_.clear(); // before the application object goes
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    setApplicationName(title_);
    setApplicationDisplayName(QString()); // window captions stay as the forms set them
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    setQuitOnLastWindowClosed(true);
}

int TApplication::Run()
{
    if (mainForm_ != nullptr)
        mainForm_->show();
    return exec();
}

MessageResult TApplication::MessageBox(const QString& text, const QString& caption,
                                       const MessageBoxStyle& style)
{
    return ShowMessageBox(mainForm_, text, caption, style);
}

void TApplication::ShowException(const std::exception& error)
{
    // An Exception shows its own QString message; other errors offer what(), read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString message = own != nullptr ? own->Message() : QString::fromUtf8(error.what());
    (void)MessageBox(ErrorDisplayText(message), title_, {MessageButtons::Ok, MessageIcon::Error});
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // bad_alloc derives from std::exception, so its handler must come first or the general one
    // would show what() instead.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowException(Exception(QStringLiteral("Out of memory")));
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception(QStringLiteral("Unknown error")));
    }
    return false;
}
