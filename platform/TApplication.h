#pragma once

#include "MessageBox.h"
#include "TForm.h"
#include "TPromptSeries.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The application object: runs the message loop, owns the forms, shows the
// modal message boxes, knows the prompt series being asked, and is the
// default display of every error that leaves an event handler. Its toolkit
// part lives in the backend.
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

    // A modal box owned by the application, blocking all its windows. A
    // question (Yes/No/Cancel) is a prompt series of one (TPromptSeries.h);
    // any other box opens alone, after the open series' box has closed.
    [[nodiscard]] MessageResult MessageBox(const std::string& text, const std::string& caption,
                                           const MessageBoxStyle& style);

    // Closes the box of the open prompt series between its questions, for a
    // modal window of another kind (a box, a file dialog) to open alone; the
    // keys typed for it reach it.
    void ClosePromptBox() noexcept;

    // The default error display: error icon, OK, the title, the message.
    void ShowException(const std::exception& error);

    struct Backend; // the toolkit's side
    [[nodiscard]] Backend& Toolkit() { return *backend_; }

private:
    friend class TPromptSeries;

    void Adopt(std::unique_ptr<TForm> form);
    // The backend's parts, over the main form: a box that asks no question,
    // and the box of a prompt series.
    [[nodiscard]] MessageResult ShowMessage(const std::string& text, const std::string& caption,
                                            const MessageBoxStyle& style);
    [[nodiscard]] std::unique_ptr<TPromptSeries::Box> OpenQuestionBox(const std::string& caption,
                                                                      const MessageBoxStyle& style);
    // A prompt series has ended: the keys still coming in the same burst are
    // dropped (KeySettling.h), in every window of the application; until a
    // box or dialog of the program's own opens.
    void SettleKeys() noexcept;
    void StopSettlingKeys() noexcept;

    std::unique_ptr<Backend> backend_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_; // destroyed before the backend
    TPromptSeries* promptSeries_ = nullptr;      // the one being asked, if any
};

// The one application object, set while it exists.
extern TApplication* Application;
