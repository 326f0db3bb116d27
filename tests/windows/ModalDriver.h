#pragma once

#include "Win32Api.h"

#include <functional>
#include <string>
#include <vector>

// Answers the modal windows (message boxes, file dialogs) that a blocking call
// opens on this thread: one scripted step for each, in order; each question
// of the question dialog, which stays open from one to the next, counts as
// one. A thread timer finds each window as it comes up, while the modal loop
// runs. A window with no step left fails the test and is closed, so that
// nothing hangs; so does a step left unused when the call returns.
class ModalDriver {
public:
    using Step = std::function<void(HWND window)>;

    ModalDriver& Then(Step step);
    void Run(const std::function<void()>& action);

    [[nodiscard]] int StepsTaken() const { return taken_; }

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) noexcept;
    void poll();

    std::vector<Step> steps_;
    int taken_ = 0;
    HWND answered_ = nullptr;
    HANDLE answeredQuestion_ = nullptr;
};

// Steps for message boxes and dialogs.
void PressButton(HWND window, int id);           // as a click on it does
void PressKey(HWND window, UINT virtualKey);     // a key on the focused control
void CloseByTitleBar(HWND window);               // the close box
// A file dialog's step: `name` typed into its name field, then OK.
[[nodiscard]] HWND nameField(HWND dialog);
[[nodiscard]] ModalDriver::Step typeAndAccept(std::wstring name);

// The texts and places that a test checks on a modal window.
[[nodiscard]] std::wstring TextOf(HWND window);
[[nodiscard]] RECT RectInParent(HWND child);
