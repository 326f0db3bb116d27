// Message boxes on Win32: the system's MessageBoxW (a prompt series asks in
// the question dialog of QuestionDialog.h). A thread-local CBT hook
// catches each box as it is created and, once the box has laid itself out
// (WM_INITDIALOG), keeps it inside the work area (a text too wide for it
// wraps there). For text laid out in columns it sets the text in a
// fixed-pitch font, sizes the box to the widest text of its series and
// centres it on its owner, so that a series of prompts keeps one size and
// one place.
#include "Win32MessageBox.h"

#include "BoxPlacement.h"
#include "Exception.h"
#include "FormFonts.h"
#include "Win32Handles.h"
#include "Win32Text.h"
#include "WindowProcGuard.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

constexpr int MessageTextId = 0xFFFF; // the static control with a message box's text
constexpr UINT_PTR SubclassId = 1;

// The box being opened, what it is to look like, and the font it is given,
// which must outlive the box.
struct OpeningBox {
    bool found = false;
    bool fixedPitch = false;
    std::wstring sizingText; // the widest text of a series of boxes
    UniqueFont font;
};
thread_local OpeningBox* opening = nullptr;

RECT rectInParent(HWND child, HWND parent)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The box's text control set to `width` x `height`; the controls below it
// (the buttons) follow as a row centred in the box, the box fitted around.
void resizeText(HWND box, HWND text, int width, int height)
{
    RECT client{};
    GetClientRect(box, &client);
    const RECT was = rectInParent(text, box);
    // The row of buttons: whatever lies below the text.
    int rowLeft = client.right, rowRight = 0, rowTop = client.bottom, rowBottom = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT place = rectInParent(child, box);
        if (child == text || place.top < was.bottom)
            continue;
        rowLeft = std::min(rowLeft, int(place.left));
        rowRight = std::max(rowRight, int(place.right));
        rowTop = std::min(rowTop, int(place.top));
        rowBottom = std::max(rowBottom, int(place.bottom));
    }
    const bool hasRow = rowRight > rowLeft;
    const int margin = was.left; // as far from the box's edges as the text is from its left
    const int clientWidth = std::max(int(was.left) + width + margin, hasRow ? rowRight - rowLeft + 2 * margin : 0);
    const int newRowTop = int(was.top) + height + (hasRow ? rowTop - int(was.bottom) : 0);
    const int clientHeight = hasRow ? newRowTop + (rowBottom - rowTop) + (client.bottom - rowBottom)
                                    : int(was.top) + height + (client.bottom - int(was.bottom));

    SetWindowPos(text, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (hasRow) {
        const int shiftX = (clientWidth - (rowRight - rowLeft)) / 2 - rowLeft;
        const int shiftY = newRowTop - rowTop;
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            const RECT place = rectInParent(child, box);
            if (child != text && place.top >= was.bottom)
                SetWindowPos(child, nullptr, place.left + shiftX, place.top + shiftY, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    RECT outer{};
    GetWindowRect(box, &outer);
    SetWindowPos(box, nullptr, 0, 0, outer.right - outer.left + clientWidth - client.right,
                 outer.bottom - outer.top + clientHeight - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The prompt's text in a fixed-pitch font, the box as wide as the widest
// text of its series needs, so that every box of the series has one size.
void setFixedPitchText(HWND box, HWND text, OpeningBox& state)
{
    LOGFONTW current{};
    const auto boxFont = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    if (boxFont == nullptr || GetObjectW(boxFont, sizeof current, &current) == 0)
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof current, &current);
    state.font = CreateFixedPitchFont(current.lfHeight);
    if (!state.font)
        return;
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), TRUE);
    SIZE needed = TextSize(state.font.get(), Utf16FromUtf8(WindowTextOf(text)));
    if (!state.sizingText.empty()) {
        const SIZE widest = TextSize(state.font.get(), state.sizingText);
        needed = {std::max(needed.cx, widest.cx), std::max(needed.cy, widest.cy)};
    }
    resizeText(box, text, needed.cx, needed.cy);
}

// No box wider than the work area: its text is narrowed there and wraps,
// long words broken as an edit control breaks them.
void keepWithinWorkAreaWidth(HWND box, HWND text, const RECT& work)
{
    RECT outer{};
    GetWindowRect(box, &outer);
    const int excess = int(outer.right - outer.left) - int(work.right - work.left);
    if (excess <= 0 || text == nullptr)
        return;
    const RECT was = rectInParent(text, box);
    const int width = std::max(1, int(was.right - was.left) - excess);
    SetWindowLongW(text, GWL_STYLE, (GetWindowLongW(text, GWL_STYLE) & ~SS_TYPEMASK) | SS_LEFT | SS_EDITCONTROL);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    const SIZE wrapped = TextSize(font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)),
                                  Utf16FromUtf8(WindowTextOf(text)), width);
    resizeText(box, text, width, std::max(int(wrapped.cy), int(was.bottom - was.top)));
    GetWindowRect(box, &outer);
    const int stillOver = int(outer.right - outer.left) - int(work.right - work.left);
    if (stillOver > 0) // the buttons' row sets the width: the box is cut at the work area
        SetWindowPos(box, nullptr, 0, 0, work.right - work.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void arrangeBox(HWND box, OpeningBox& state)
{
    HWND text = GetDlgItem(box, MessageTextId);
    if (state.fixedPitch && text != nullptr)
        setFixedPitchText(box, text, state);
    HWND owner = GetWindow(box, GW_OWNER);
    const RECT work = WorkAreaOf(owner != nullptr ? owner : box);
    keepWithinWorkAreaWidth(box, text, work);
    POINT centre{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    if (owner != nullptr) {
        RECT ownerRect{};
        GetWindowRect(owner, &ownerRect);
        centre = {(ownerRect.left + ownerRect.right) / 2, (ownerRect.top + ownerRect.bottom) / 2};
    }
    // A series of prompts opens at one place: centred on the window.
    PlaceWithin(box, work, state.fixedPitch ? &centre : nullptr);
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
                        arrangeBox(box, *reinterpret_cast<OpeningBox*>(data));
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
    explicit WatchedBox(OpeningBox& box)
        : previous_(opening),
          hook_(SetWindowsHookExW(WH_CBT, watchForBox, nullptr, GetCurrentThreadId()))
    {
        opening = &box;
    }
    WatchedBox(const WatchedBox&) = delete;
    WatchedBox& operator=(const WatchedBox&) = delete;
    ~WatchedBox() { opening = previous_; }

private:
    OpeningBox* previous_;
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
    OpeningBox box; // outlives the box: its font must
    box.fixedPitch = style.fixedPitch;
    box.sizingText = Utf16FromUtf8(style.sizingText);
    int chosen = 0;
    DWORD error = 0;
    {
        const WatchedBox watched(box); // every box is kept inside the work area
        chosen = MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), flags);
        error = GetLastError();
    }
    if (chosen == 0)
        throw Exception("Cannot show the message box (error " + std::to_string(error) + ")");
    return MessageResultFrom(chosen);
}
