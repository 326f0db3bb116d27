/*
 * Runs a blocking call while a 20 ms thread timer looks for the modal window it has opened and
 * hands that window to the next scripted step. Run puts the driver in `running`, since a timer
 * callback receives no object pointer. The modal loop inside the call dispatches the timer,
 * onTimer forwards to poll, and poll picks the step. The button, key and close helpers post their
 * messages instead of sending them, so the callback returns before the dialog acts on them.
 */
#include "ModalDriver.h"

#include "QuestionDialog.h"

#include <dlgs.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cwchar>
#include <string>
#include <utility>

namespace {

ModalDriver* running = nullptr;

struct Search {
    HWND found = nullptr;
};

// The enabled dialog window of this thread: the one that has the user's input.
BOOL CALLBACK findModal(HWND window, LPARAM data) noexcept
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // #32770 is the system's window class for dialogs, message boxes included. A dialog is
    // disabled while it owns an open modal one, so the enabled test picks the inner of the two.
    if (std::wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) && IsWindowEnabled(window)) {
        reinterpret_cast<Search*>(data)->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

ModalDriver& ModalDriver::Then(Step step)
{
    steps_.push_back(std::move(step));
    return *this;
}

void ModalDriver::Run(const std::function<void()>& action)
{
    running = this;
    // Without a window SetTimer ignores the id passed in and returns a new one, which KillTimer
    // needs.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, onTimer);
    action();
    KillTimer(nullptr, timer);
    running = nullptr;
    EXPECT_EQ(std::size_t(taken_), steps_.size()) << "scripted steps left unused";
}

void CALLBACK ModalDriver::onTimer(HWND, UINT, UINT_PTR, DWORD) noexcept
{
    if (running != nullptr)
        running->poll();
}

void ModalDriver::poll()
{
    Search search;
    EnumThreadWindows(GetCurrentThreadId(), findModal, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr)
        return;
    // The question dialog stays open from one question to the next: each
    // question is a window of its own here.
    const HANDLE question = GetPropW(search.found, QuestionNumberProperty);
    // A window still showing question 1 at the next tick is skipped; the same window at question 2
    // gets a new step. Without the property both values are null and the handle alone decides.
    if (search.found == answered_ && question == answeredQuestion_)
        return;
    answered_ = search.found; // until it closes or asks again: a step posts its answer
    answeredQuestion_ = question;
    if (std::size_t(taken_) >= steps_.size()) {
        ADD_FAILURE() << "an unscripted modal window: " << testing::PrintToString(TextOf(search.found));
        PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    // taken_ rises before the step runs, so a poll nested inside the step would take the following
    // one.
    steps_[std::size_t(taken_++)](search.found);
}

void PressButton(HWND window, int id)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void PressKey(HWND window, UINT virtualKey)
{
    HWND focus = GetFocus();
    PostMessageW(focus != nullptr ? focus : window, WM_KEYDOWN, virtualKey, 1);
}

void CloseByTitleBar(HWND window)
{
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

HWND nameField(HWND dialog)
{
    HWND field = GetDlgItem(dialog, cmb13);
    return field != nullptr ? field : GetDlgItem(dialog, edt1);
}

ModalDriver::Step typeAndAccept(std::wstring name)
{
    return [name](HWND dialog) {
        SetWindowTextW(nameField(dialog), name.c_str());
        PressButton(dialog, IDOK);
    };
}

std::wstring TextOf(HWND window)
{
    // One extra place holds the terminator: "Save" needs 5, GetWindowTextW returns 4, and the
    // resize drops the rest.
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

RECT RectInParent(HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    // A RECT is laid out as two POINTs, hence the count of 2.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
