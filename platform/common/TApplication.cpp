// The toolkit-free part of the application object: its forms, its error
// display, and which box a message box is. The backend provides construction,
// the loop, the message box and the prompt series' box.
#include "TApplication.h"

#include "ApplicationTitle.h"

#include <utility>

TApplication* Application = nullptr;

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

MessageResult TApplication::MessageBox(const std::string& text, const std::string& caption,
                                       const MessageBoxStyle& style)
{
    if (style.buttons == MessageButtons::YesNoCancel) {
        TPromptSeries question(caption, style); // a series of one
        return question.Ask(text);
    }
    ClosePromptBox();
    return ShowMessage(text, caption, style);
}

void TApplication::ClosePromptBox() noexcept
{
    StopSettlingKeys(); // a box or dialog opens: keys typed for it reach it
    if (promptSeries_ != nullptr)
        promptSeries_->CloseBox();
}

void TApplication::ShowException(const std::exception& error)
{
    (void)MessageBox(ErrorDisplayText(ErrorMessageOf(error)), title_,
                     {MessageButtons::Ok, MessageIcon::Error, false, ""});
}
