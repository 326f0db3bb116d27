// Errors thrown where the system calls our code: each is kept while the
// system's frames are on the stack and shown in the error box only once the
// callback has returned (when the loop reports what it kept).
#include "Exception.h"
#include "ModalDriver.h"
#include "Win32Text.h"
#include "WindowProcGuard.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>

namespace {

const wchar_t* const ThrowingClass = L"TarnwickThrowingWindow";
// Zero between uses, so that the hook case can make a window of the same class whose procedure
// throws nothing.
UINT throwOn = 0; // the message whose handling throws

// Being noexcept, it would end the process if an exception got past GuardedCall, rather than let
// it unwind through the system's frames.
LRESULT CALLBACK throwingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    // The fallback is 0 in both branches but means different things: for WM_NCCREATE it refuses
    // the window, so CreateWindowExW returns null; for WM_CREATE it lets creation go on, and the
    // window must still be destroyed.
    if (message == throwOn)
        return GuardedCall([]() -> LRESULT { throw Exception("thrown in a window procedure"); },
                           message == WM_NCCREATE ? FALSE : 0);
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerThrowingClass()
{
    // A class name can be registered only once per process, and five of the places below come
    // through here, so the static runs the registration on the first call and keeps its result for
    // the others.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = throwingProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = ThrowingClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
}

HWND createThrowingWindow()
{
    return CreateWindowExW(0, ThrowingClass, L"thrower", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A message handled in a window procedure, with the window made and destroyed around it.
void throwInWindowProcedure(UINT message)
{
    registerThrowingClass();
    // Set before the window is made, because WM_NCCREATE and WM_CREATE arrive inside
    // CreateWindowExW, and cleared only after DestroyWindow, which sends WM_NCDESTROY before it
    // returns.
    throwOn = message;
    HWND window = createThrowingWindow();
    if (window != nullptr) {
        // This message is sent by hand instead of waiting for a change of monitor. 144 dpi is one
        // and a half times the usual 96, so the suggested rectangle grows from 100 to 150 on each
        // side.
        if (message == WM_DPICHANGED) {
            RECT suggested{0, 0, 150, 150};
            SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        }
        DestroyWindow(window);
    }
    throwOn = 0;
}

LRESULT CALLBACK throwingHook(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    // The fallback 0 lets the creation go on, where a nonzero result for HCBT_CREATEWND would stop
    // it, so the caller may get a window in spite of the error.
    return GuardedCall(
        [&]() -> LRESULT {
            if (code == HCBT_CREATEWND)
                throw Exception("thrown in a hook");
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        0);
}

void throwInAHook()
{
    registerThrowingClass();
    HHOOK hook = SetWindowsHookExW(WH_CBT, throwingHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    HWND window = createThrowingWindow();
    // Removed before anything else is created: the error box is a window of this thread too, and
    // would set the hook throwing again.
    UnhookWindowsHookEx(hook);
    if (window != nullptr)
        DestroyWindow(window);
}

// A message box's WM_INITDIALOG, reached as the prompt's is: a hook that
// subclasses the box as it is created.
WNDPROC boxProcedure = nullptr;
HHOOK boxHook = nullptr;

LRESULT CALLBACK throwingBoxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    // The box's own procedure goes first, so the box is set up by the time of the throw, and its
    // answer to WM_INITDIALOG is the fallback result. The box therefore stays open until it is
    // answered.
    const LRESULT result = CallWindowProcW(boxProcedure, box, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        return GuardedCall([]() -> LRESULT { throw Exception("thrown as the box opens"); }, result);
    return result;
}

LRESULT CALLBACK subclassingHook(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    // The hook also sees the box's buttons and other children being created, hence the check of
    // the class name, #32770 being the system's dialog class. Once boxProcedure is set, later
    // windows are left alone; replacing it with throwingBoxProcedure itself would make that
    // procedure call itself.
    if (code == HCBT_CREATEWND && boxProcedure == nullptr) {
        auto* window = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        if (GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0)
            boxProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(throwingBoxProcedure)));
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

void throwAsABoxOpens()
{
    // Cleared so that a repeated run subclasses its new box instead of taking the earlier one as
    // done.
    boxProcedure = nullptr;
    boxHook = SetWindowsHookExW(WH_CBT, subclassingHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(boxHook, nullptr);
    (void)MessageBoxW(nullptr, L"a question", L"Replace?", MB_YESNOCANCEL);
    UnhookWindowsHookEx(boxHook);
}

TEST(CallbackErrors, ShownOnlyOnceTheCallbackHasReturned)
{
    const struct {
        const char* name;
        std::function<void()> enter;
        bool boxOfItsOwn; // the place is a box, answered with Cancel
        const wchar_t* shown;
    } places[] = {
        {"WM_NCCREATE", [] { throwInWindowProcedure(WM_NCCREATE); }, false, L"thrown in a window procedure."},
        {"WM_CREATE", [] { throwInWindowProcedure(WM_CREATE); }, false, L"thrown in a window procedure."},
        {"WM_DPICHANGED", [] { throwInWindowProcedure(WM_DPICHANGED); }, false, L"thrown in a window procedure."},
        {"WM_NCDESTROY", [] { throwInWindowProcedure(WM_NCDESTROY); }, false, L"thrown in a window procedure."},
        {"the CBT hook", throwInAHook, false, L"thrown in a hook."},
        {"a box's WM_INITDIALOG", throwAsABoxOpens, true, L"thrown as the box opens."},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        std::wstring shown;
        // Stays at -1 if the place never returns, which fails the check for 0 below.
        int boxesWhileInside = -1;
        ModalDriver driver;
        // Steps are taken in the order they are added, so the box that is itself the place must
        // have its step ahead of the error box's.
        if (place.boxOfItsOwn)
            driver.Then([](HWND box) { PressButton(box, IDCANCEL); });
        driver.Then([&](HWND box) {
            shown = TextOf(GetDlgItem(box, 0xFFFF));
            PressButton(box, IDOK);
        });
        driver.Run([&] {
            place.enter();
            // Counted before the pending errors are reported. The message box case has used one
            // step for its own Cancel, so 1 - 1 gives 0; an error box opened too early would make
            // it 2 - 1 = 1.
            boxesWhileInside = driver.StepsTaken() - (place.boxOfItsOwn ? 1 : 0);
            ReportPendingErrors(); // what the application's loop does next
        });
        EXPECT_EQ(boxesWhileInside, 0) << "the error box opened inside the callback";
        EXPECT_EQ(shown, place.shown);
    }
}

} // namespace
