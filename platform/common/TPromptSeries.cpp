// The toolkit-free part of a prompt series: when its box opens and closes,
// and which series is the application's open one. The box is the backend's.
#include "TPromptSeries.h"

#include "Exception.h"
#include "TApplication.h"

#include <utility>

namespace {

TApplication& runningApplication()
{
    if (Application == nullptr)
        throw Exception("Cannot show the message box: no application");
    return *Application;
}

} // namespace

TPromptSeries::TPromptSeries(std::string caption, MessageBoxStyle style)
    : application_(runningApplication()), outer_(application_.promptSeries_), caption_(std::move(caption)),
      style_(std::move(style))
{
    if (outer_ != nullptr)
        outer_->CloseBox();
    application_.promptSeries_ = this;
}

TPromptSeries::~TPromptSeries()
{
    const bool shown = box_ != nullptr;
    box_.reset();
    application_.promptSeries_ = outer_;
    // The keys of a burst typed past the last question are dropped from here
    // on, rather than reach the window as it takes the activation back.
    if (shown)
        application_.SettleKeys();
}

MessageResult TPromptSeries::Ask(const std::string& text)
{
    if (!box_) {
        application_.StopSettlingKeys(); // keys typed ahead answer a box of the program's own
        box_ = application_.OpenQuestionBox(caption_, style_);
    }
    asking_ = true;
    struct Answered {
        bool& asking;
        ~Answered() { asking = false; }
    } answered{asking_};
    return box_->Ask(text);
}

void TPromptSeries::CloseBox() noexcept
{
    if (!asking_)
        box_.reset();
}
