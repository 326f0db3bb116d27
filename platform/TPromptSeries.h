#pragma once

#include "MessageBox.h"

#include <memory>
#include <string>

class TApplication;

// A series of Yes/No/Cancel questions of one caption and style, asked over
// the main form in one box that the series owns. The box opens at the first
// question and stays open from one question to the next, only its text
// changing: one size (that of style.sizingText, the widest text of the
// series) and one place, the main form blocked and the activation with the
// box throughout, so that keys typed ahead answer the next questions. It
// closes when the series ends, however it ends (the last answer, Cancel, an
// error). Yes is the default; Escape and the close box give Cancel; y and n
// press Yes and No. Keys typed past the last question, in the same burst,
// are dropped once the series ends (KeySettling.h).
//
// One series is open at a time: the application's other boxes and dialogs,
// and a series begun inside this one, close this series' box first and open
// alone; a later question opens it again.
class TPromptSeries {
public:
    // The box as a backend shows it over the main form; destroying it closes it.
    class Box {
    public:
        virtual ~Box() = default;
        // Shows `text` and waits for the answer.
        [[nodiscard]] virtual MessageResult Ask(const std::string& text) = 0;
    };

    // Begins a series in the running application (throws Exception when there is none).
    TPromptSeries(std::string caption, MessageBoxStyle style);
    TPromptSeries(const TPromptSeries&) = delete;
    TPromptSeries& operator=(const TPromptSeries&) = delete;
    ~TPromptSeries(); // ends it: the box closes

    [[nodiscard]] MessageResult Ask(const std::string& text);

    // Closes the box between two questions; nothing while a question waits
    // for its answer.
    void CloseBox() noexcept;

private:
    TApplication& application_;
    TPromptSeries* outer_; // the series open before this one began
    std::string caption_;
    MessageBoxStyle style_;
    std::unique_ptr<Box> box_; // none before the first question, or once closed
    bool asking_ = false;
};
