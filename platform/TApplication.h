#pragma once

#include "MessageBox.h"
#include "TForm.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The application object: runs the message loop, owns the forms, shows the
// modal message boxes and is the default display of every error that leaves
// an event handler. Its toolkit part lives in the backend.
class TApplication {
public:
    // Takes no command-line arguments: only the program name reaches the toolkit.
    explicit TApplication(const char* programName);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // Prepares the application: its icon and whatever the toolkit needs.
    void Initialize();

    // Creates a form, stores it in `form`; the first one becomes the main form.
    template <class Form>
    void CreateForm(Form*& form)
    {
        auto created = std::make_unique<Form>();
        form = created.get();
        Adopt(std::move(created));
    }

    // Shows the main form and runs the message loop until it closes.
    int Run();

    // The executable's name by the title rule; the title of error boxes.
    [[nodiscard]] const std::string& Title() const { return title_; }
    [[nodiscard]] TForm* MainForm() const { return mainForm_; }

    // A modal box owned by the application, blocking all its windows.
    [[nodiscard]] MessageResult MessageBox(const std::string& text, const std::string& caption,
                                           const MessageBoxStyle& style);

    // The default error display: error icon, OK, the title, the message.
    void ShowException(const std::exception& error);

    struct Backend; // the toolkit's side
    [[nodiscard]] Backend& Toolkit() { return *backend_; }

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<Backend> backend_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_; // destroyed before the backend
};

// The one application object, set while it exists.
extern TApplication* Application;
