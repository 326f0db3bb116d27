#pragma once

#include "StdCtrls.h"
#include "Win32Api.h"
#include "Win32Text.h"

#include <string>

// What a control asks of its form window: to move the focus to it, which the
// window also remembers for when it is activated again.
class FocusKeeper {
public:
    virtual void FocusControl(HWND control) = 0;

protected:
    ~FocusKeeper() = default;
};

// A control of a form on Win32: wraps the child window that its form owns.
template <class Interface>
class Win32Control : public Interface {
public:
    Win32Control(HWND window, FocusKeeper& keeper) : window_(window), keeper_(keeper) {}

    [[nodiscard]] std::string Text() const override { return WindowTextOf(window_); }
    void SetText(const std::string& text) override { SetWindowTextFrom(window_, text); }
    void SetFocus() override { keeper_.FocusControl(window_); }

    [[nodiscard]] HWND Handle() const { return window_; }

private:
    HWND window_;
    FocusKeeper& keeper_;
};

using Win32Label = Win32Control<TLabel>;
using Win32Button = Win32Control<TButton>;

class Win32Edit final : public Win32Control<TEdit> {
public:
    using Win32Control::Win32Control;
    void SelectAll() override;
};
