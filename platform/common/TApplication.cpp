// The toolkit-free part of the application object: its forms and its error
// display. The backend provides construction, the loop and the message box.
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

void TApplication::ShowException(const std::exception& error)
{
    (void)MessageBox(ErrorDisplayText(ErrorMessageOf(error)), title_,
                     {MessageButtons::Ok, MessageIcon::Error, false, ""});
}
