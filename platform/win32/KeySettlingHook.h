#pragma once

#include "KeySettling.h"
#include "Win32Handles.h"

// KeySettling on Win32: a message hook of the program's thread, set as a
// prompt series' box closes and removed once no key can be dropped any
// more. It sees every key message as a message loop takes it from the queue
// (the application's, a dialog's, a system box's), before the dialog
// manager or a window does, and turns a key to be dropped into WM_NULL.
class KeySettlingHook {
public:
    KeySettlingHook() = default;
    KeySettlingHook(const KeySettlingHook&) = delete;
    KeySettlingHook& operator=(const KeySettlingHook&) = delete;
    ~KeySettlingHook();

    void Begin() noexcept;
    void End() noexcept;

private:
    static LRESULT CALLBACK messageHook(int code, WPARAM wParam, LPARAM lParam) noexcept;
    void take(MSG& message) noexcept;

    KeySettling settling_;
    UniqueHook hook_;
};
