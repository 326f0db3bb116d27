#pragma once

#include "MessageBox.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

namespace detail {
// The program name as the only argument the toolkit gets; a base class so that
// it lives before and after QApplication, which keeps references to it.
struct ProgramArguments {
    explicit ProgramArguments(const char* programName);
    QByteArray name;
    int argc = 1;
    char* argv[2] = {nullptr, nullptr};
};
} // namespace detail

// The application object: runs the event loop, owns the main form, shows the
// modal message boxes and is the default display of every error that leaves
// an event handler.
class TApplication : private detail::ProgramArguments, public QApplication {
public:
    // Takes no command-line arguments: only the program name reaches Qt.
    explicit TApplication(const char* programName);
    ~TApplication() override;

    // Prepares the application: title from the executable's name, icon.
    void Initialize();

    // Creates a form, stores it in `form`; the first one becomes the main form.
    template <class Form>
    void CreateForm(Form*& form)
    {
        auto created = std::make_unique<Form>();
        form = created.get();
        if (mainForm_ == nullptr)
            mainForm_ = form;
        forms_.push_back(std::move(created));
    }

    // Shows the main form and runs the event loop until it closes.
    int Run();

    [[nodiscard]] QString Title() const { return title_; }
    [[nodiscard]] QWidget* MainForm() const { return mainForm_; }

    // A modal box owned by the application, blocking all its windows.
    [[nodiscard]] MessageResult MessageBox(const QString& text, const QString& caption,
                                           const MessageBoxStyle& style);

    // The default error display: error icon, OK, the title, the message.
    void ShowException(const std::exception& error);

    // Catches what a handler throws, so that no error crosses the event loop.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString title_;
    QWidget* mainForm_ = nullptr;
    std::vector<std::unique_ptr<QWidget>> forms_; // closed and destroyed with the application
};

// The one application object, set while it exists.
extern TApplication* Application;
