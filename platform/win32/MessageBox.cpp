// Message boxes on Win32: the system's MessageBoxW. For text laid out in
// columns a thread-local CBT hook catches the box as it is created and, once
// the box has laid itself out (WM_INITDIALOG), sets its text in a fixed-pitch
// font and grows the box to fit.
#include "Win32MessageBox.h"

#include "Exception.h"
#include "FormFonts.h"
#include "Win32Handles.h"
#include "Win32Text.h"
#include "WindowProcGuard.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>

namespace {

constexpr int MessageTextId = 0xFFFF; // the static control with a message box's text
constexpr UINT_PTR SubclassId = 1;

// The box being opened with a fixed-pitch text, and the font it is given,
// which must outlive the box.
struct FixedPitchBox {
    bool found = false;
    UniqueFont font;
};
thread_local FixedPitchBox* opening = nullptr;

RECT rectInParent(HWND child, HWND parent)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void setFixedPitchText(HWND box, FixedPitchBox& state)
{
    HWND text = GetDlgItem(box, MessageTextId);
    if (text == nullptr)
        return;
    LOGFONTW current{};
    const auto boxFont = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    if (boxFont == nullptr || GetObjectW(boxFont, sizeof current, &current) == 0)
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof current, &current);
    state.font = CreateFixedPitchFont(current.lfHeight);
    if (!state.font)
        return;
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), TRUE);

    const std::wstring content = Utf16FromUtf8(WindowTextOf(text));
    RECT needed{};
    {
        const ScreenDC screen;
        const SelectedFont selected(screen.get(), state.font.get());
        DrawTextW(screen.get(), content.c_str(), int(content.size()), &needed,
                  DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    }
    const RECT was = rectInParent(text, box);
    const int growX = std::max(0, int(needed.right - (was.right - was.left)));
    const int growY = std::max(0, int(needed.bottom - (was.bottom - was.top)));
    if (growX == 0 && growY == 0)
        return;

    SetWindowPos(text, nullptr, 0, 0, was.right - was.left + growX, was.bottom - was.top + growY,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // What lies below the text (the buttons) moves down and stays centred.
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == text)
            continue;
        const RECT place = rectInParent(child, box);
        if (place.top >= was.bottom)
            SetWindowPos(child, nullptr, place.left + growX / 2, place.top + growY, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT outer{};
    GetWindowRect(box, &outer);
    SetWindowPos(box, nullptr, outer.left - growX / 2, outer.top - growY / 2,
                 outer.right - outer.left + growX, outer.bottom - outer.top + growY,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK boxProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) noexcept
{
    return GuardedCall(
        [&]() -> LRESULT {
            if (message == WM_INITDIALOG) {
                // The box's own answer decides where its focus goes: keep it
                // whatever happens to the font.
                const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
                (void)GuardedCall(
                    [&]() -> LRESULT {
                        setFixedPitchText(box, *reinterpret_cast<FixedPitchBox*>(data));
                        return 0;
                    },
                    0);
                return result;
            }
            if (message == WM_NCDESTROY)
                RemoveWindowSubclass(box, boxProcedure, SubclassId);
            return DefSubclassProc(box, message, wParam, lParam);
        },
        0);
}

LRESULT CALLBACK watchForBox(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    return GuardedCall(
        [&]() -> LRESULT {
            if (code == HCBT_CREATEWND && opening != nullptr && !opening->found) {
                auto* window = reinterpret_cast<HWND>(wParam);
                wchar_t name[16] = {};
                if (GetClassNameW(window, name, 16) > 0 && std::wcscmp(name, L"#32770") == 0) {
                    opening->found = true; // the box itself; its controls follow
                    SetWindowSubclass(window, boxProcedure, SubclassId, reinterpret_cast<DWORD_PTR>(opening));
                }
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        0);
}

// Points the hook at one box for as long as it is open.
class WatchedBox {
public:
    explicit WatchedBox(FixedPitchBox& box)
        : previous_(opening),
          hook_(SetWindowsHookExW(WH_CBT, watchForBox, nullptr, GetCurrentThreadId()))
    {
        opening = &box;
    }
    WatchedBox(const WatchedBox&) = delete;
    WatchedBox& operator=(const WatchedBox&) = delete;
    ~WatchedBox() { opening = previous_; }

private:
    FixedPitchBox* previous_;
    UniqueHook hook_;
};

} // namespace

UINT MessageBoxFlags(const MessageBoxStyle& style, bool owned)
{
    UINT flags = owned ? MB_APPLMODAL : MB_TASKMODAL;
    if (style.buttons == MessageButtons::YesNoCancel)
        flags |= MB_YESNOCANCEL | MB_DEFBUTTON1;
    else
        flags |= MB_OK;
    if (style.icon == MessageIcon::Error)
        flags |= MB_ICONERROR;
    return flags;
}

MessageResult MessageResultFrom(int buttonId)
{
    switch (buttonId) {
    case IDYES: return MessageResult::Yes;
    case IDCANCEL: return MessageResult::Cancel; // also Escape and the close box
    case IDOK: return MessageResult::Ok;
    case 0: throw Exception("Cannot show the message box");
    default: return MessageResult::No;
    }
}

MessageResult ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                             const MessageBoxStyle& style)
{
    const std::wstring wideText = Utf16FromUtf8(text);
    const std::wstring wideCaption = Utf16FromUtf8(caption);
    const UINT flags = MessageBoxFlags(style, owner != nullptr);
    FixedPitchBox box; // outlives the box: its font must
    int chosen = 0;
    DWORD error = 0;
    {
        std::optional<WatchedBox> watched;
        if (style.fixedPitch)
            watched.emplace(box);
        chosen = MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), flags);
        error = GetLastError();
    }
    if (chosen == 0)
        throw Exception("Cannot show the message box (error " + std::to_string(error) + ")");
    return MessageResultFrom(chosen);
}
