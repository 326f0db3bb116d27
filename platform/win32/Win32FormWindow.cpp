/*
 * Builds a native top-level window from a form description and routes its messages to the form's
 * controls and click handlers. The constructor makes the window, then its children in tab order,
 * then scales both from the 96-dpi design. From WM_NCCREATE on, the window procedure finds the
 * object through GWLP_USERDATA, and a WM_COMMAND leads to the child whose window sent it.
 * Activation, focus notifications and FocusControl share focused_, so the focus returns to the
 * control that last had it. At WM_NCDESTROY the stored window handles turn null, though the object
 * itself lives on.
 */
#include "Win32FormWindow.h"

#include "Dpi.h"
#include "EventDispatch.h"
#include "Exception.h"
#include "FormFonts.h"
#include "TApplication.h"
#include "TForm.h"
#include "Win32Form.h"
#include "Win32Text.h"
#include "WindowProcGuard.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t FormClassName[] = L"TarnwickForm";
// Zero until the class is registered; formWindowOf also compares it with a window's class to
// recognise a form.
ATOM formClass = 0;
// Control ids start above IDOK and IDCANCEL, which the dialog manager sends
// for Enter and Escape where no button has the focus.
constexpr int FirstControlId = 100;

HICON loadMainIcon(int size)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // LR_SHARED leaves the icon to the system, so nothing here destroys it.
    if (auto icon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_SHARED)))
        return icon;
    return LoadIconW(nullptr, IDI_APPLICATION); // a program built without the resource script
}

Win32FormWindow* formWindowOf(HWND window)
{
    // Only a window of this class keeps a Win32FormWindow pointer in its user data; in another
    // window the cast would read a foreign value as an object.
    if (window == nullptr || formClass == 0 || GetClassLongPtrW(window, GCW_ATOM) != formClass)
        return nullptr;
    return reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The window classes and styles of the controls: a label never takes the
// focus; the others are tab stops where their description says so.
struct ChildClass {
    const wchar_t* className;
    DWORD style;
    DWORD extendedStyle;
};

ChildClass childClassFor(TComponentKind kind)
{
    switch (kind) {
    case TComponentKind::Label: return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case TComponentKind::Edit: return {L"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    // BS_NOTIFY: the form hears of its focus, to show it as the default button.
    case TComponentKind::Button: return {L"BUTTON", BS_PUSHBUTTON | BS_NOTIFY, 0};
    default: break;
    }
    // The two dialog kinds end here; createChildren leaves them out beforehand because they have
    // no child window.
    throw Exception("A form window has no control for a dialog");
}

SIZE textExtent(HWND window, HFONT font)
{
    const std::wstring text = Utf16FromUtf8(WindowTextOf(window));
    // Declared before the font selection and so destroyed after it: the previous font is back in
    // the context before the context is released.
    const ScreenDC screen;
    const SelectedFont selected(screen.get(), font);
    SIZE extent{};
    GetTextExtentPoint32W(screen.get(), text.c_str(), int(text.size()), &extent);
    return extent;
}

} // namespace

void RegisterFormWindowClass()
{
    if (formClass != 0)
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Win32FormWindow::windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = loadMainIcon(GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = loadMainIcon(GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be a system colour index plus one, which keeps index 0 apart from a null
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = FormClassName;
    formClass = RegisterClassExW(&windowClass);
    if (formClass == 0)
        throw Exception("Cannot register the window class (error " + std::to_string(GetLastError()) + ")");
}

Win32FormWindow::Win32FormWindow(TForm& form, const TFormDescription& description)
    : form_(form),
      bounds_(description.Bounds),
      fontFace_(Utf16FromUtf8(description.FontName)),
      fontPoints_(description.FontPoints),
      dpi_(DesignDpi)
{
    RegisterFormWindowClass();
    // The window starts hidden and at its design size, as its dpi can be asked only once it
    // exists. Passing `this` lets messages sent during creation reach handle(); the members are
    // all initialised by then.
    window_ = CreateWindowExW(0, FormClassName, Utf16FromUtf8(description.Caption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, bounds_.Left, bounds_.Top,
                              bounds_.Width, bounds_.Height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (window_ == nullptr)
        throw Exception("Cannot create the window " + description.Name + " (error "
                        + std::to_string(GetLastError()) + ")");

    // The destructor does not run for an object whose constructor throws, so the window has to be
    // destroyed here; the children already made go with it.
    try {
        createChildren(description);
    } catch (...) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0); // no messages to an object never made
        DestroyWindow(window_);
        throw;
    }
}

void Win32FormWindow::createChildren(const TFormDescription& description)
{
    // Created in tab order, each below the last: the dialog manager's Tab
    // follows that order. Controls that are no tab stops come after them.
    std::vector<const TComponentDescription*> ordered;
    for (const TComponentDescription& component : description.Components)
        if (component.Kind != TComponentKind::OpenDialog && component.Kind != TComponentKind::SaveDialog)
            ordered.push_back(&component);
    // A negative TabOrder counts as INT_MAX, so orders 2, -1, 0 come out as 0, 2, -1. The stable
    // sort keeps equal ones in the order of the description.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        const int left = a->TabOrder >= 0 ? a->TabOrder : INT_MAX;
        const int right = b->TabOrder >= 0 ? b->TabOrder : INT_MAX;
        return left < right;
    });
    children_.reserve(ordered.size());
    // children_ does not grow after this loop, so a Child pointer stays valid while a click
    // handler runs, as long as the form window exists.
    for (const TComponentDescription* component : ordered)
        createChild(*component);

    const unsigned dpi = DpiOfWindow(window_);
    layOut(dpi);
    // Only the size is scaled, the position stays as designed: a width of 200 becomes 300 at 144
    // dpi.
    SetWindowPos(window_, nullptr, bounds_.Left, bounds_.Top, ScaleForDpi(bounds_.Width, dpi),
                 ScaleForDpi(bounds_.Height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

Win32FormWindow::~Win32FormWindow()
{
    // Null when the user has already closed the window. With the pointer cleared, handle() does
    // not see this WM_DESTROY, so no quit message is posted. The font is a member and goes after
    // this body, when the controls using it are gone.
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0); // no messages to a half-destroyed object
        DestroyWindow(window_);
    }
}

void Win32FormWindow::createChild(const TComponentDescription& component)
{
    const ChildClass kind = childClassFor(component.Kind);
    const DWORD tabStop = component.TabOrder >= 0 ? WS_TABSTOP : 0;
    // The index in children_ gives the id, so the third control gets 102.
    const int id = FirstControlId + int(children_.size());
    HWND child = CreateWindowExW(kind.extendedStyle, kind.className, Utf16FromUtf8(component.Text).c_str(),
                                 WS_CHILD | WS_VISIBLE | tabStop | kind.style, component.Bounds.Left,
                                 component.Bounds.Top, component.Bounds.Width, component.Bounds.Height,
                                 window_, reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr),
                                 nullptr);
    if (child == nullptr)
        throw Exception("Cannot create the control " + component.Name + " (error "
                        + std::to_string(GetLastError()) + ")");
    SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    Child entry{component.Name, component.Kind, component.Bounds, child, id, nullptr, {}};
    // FocusKeeper is a private base: the conversion works here in a member, but would not compile
    // inside make_unique.
    FocusKeeper& keeper = *this;
    switch (component.Kind) {
    case TComponentKind::Label: entry.control = std::make_unique<Win32Label>(child, keeper); break;
    case TComponentKind::Edit: entry.control = std::make_unique<Win32Edit>(child, keeper); break;
    default: entry.control = std::make_unique<Win32Button>(child, keeper); break;
    }
    if (focused_ == nullptr && component.TabOrder >= 0)
        focused_ = child; // the first tab stop has the focus at start
    children_.push_back(std::move(entry));
}

// Runs at creation and after each change of dpi. It scales from the stored design bounds, not from
// the present size, so rounding does not add up over repeated changes.
void Win32FormWindow::layOut(unsigned dpi)
{
    dpi_ = dpi;
    UniqueFont font = CreateFormFont(fontFace_, fontPoints_, dpi);
    for (Child& child : children_) {
        // FALSE puts off the repaint; InvalidateRect below asks for it once the control has its
        // new size.
        SendMessageW(child.window, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        int width = ScaleForDpi(child.bounds.Width, dpi);
        int height = ScaleForDpi(child.bounds.Height, dpi);
        if (child.kind == TComponentKind::Label) {
            // Sized to its text, so that it shows whole in a stand-in font.
            const SIZE extent = textExtent(child.window, font.get());
            // The design size is the minimum: a label scaled to 50 x 13 whose text measures 62 x
            // 12 becomes 62 x 13.
            width = std::max(width, int(extent.cx));
            height = std::max(height, int(extent.cy));
        }
        SetWindowPos(child.window, nullptr, ScaleForDpi(child.bounds.Left, dpi),
                     ScaleForDpi(child.bounds.Top, dpi), width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(child.window, nullptr, TRUE);
    }
    font_ = std::move(font); // the old font goes once no control uses it
}

Win32FormWindow::Child* Win32FormWindow::childOf(HWND window)
{
    // While the window lives each stored handle is non-null, so a null argument, as from GetFocus,
    // matches no child.
    for (Child& child : children_)
        if (child.window == window)
            return &child;
    return nullptr;
}

Win32FormWindow::Child& Win32FormWindow::childNamed(const std::string& name)
{
    for (Child& child : children_)
        if (child.name == name)
            return child;
    throw Exception("The form has no control " + name);
}

TControl& Win32FormWindow::Control(const std::string& name)
{
    return *childNamed(name).control;
}

// A later call replaces the handler, and an empty one makes onCommand ignore the click.
void Win32FormWindow::SetOnClick(const std::string& name, std::function<void()> handler)
{
    Child& child = childNamed(name);
    if (child.kind != TComponentKind::Button)
        throw Exception("The control " + name + " has no click event");
    child.onClick = std::move(handler);
}

void Win32FormWindow::Show()
{
    if (window_ == nullptr)
        return;
    // The focus comes last because FocusControl only records its choice while the window is
    // hidden.
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    if (focused_ != nullptr)
        SetFocus(focused_);
}

// handle() has no case for WM_CLOSE, so DefWindowProcW answers it by destroying the window.
void Win32FormWindow::Close()
{
    // Posted: a handler that closes its form returns before the window goes.
    if (window_ != nullptr)
        PostMessageW(window_, WM_CLOSE, 0, 0);
}

void Win32FormWindow::FocusControl(HWND control)
{
    focused_ = control;
    if (window_ != nullptr && IsWindowVisible(window_))
        SetFocus(control);
}

bool Win32FormWindow::ClickFocusedButton()
{
    Child* child = childOf(GetFocus());
    if (child == nullptr || child->kind != TComponentKind::Button || !IsWindowEnabled(child->window))
        return false;
    // The same message a mouse click causes: id in the low word, notification in the high word. It
    // is sent, not posted, so the handler has run when this returns.
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(child->id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(child->window));
    return true;
}

void Win32FormWindow::ShowDefaultButton(HWND focusedButton)
{
    for (const Child& child : children_) {
        if (child.kind != TComponentKind::Button || child.window == nullptr)
            continue;
        const LONG wanted = child.window == focusedButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Buttons that already look right are not redrawn. BM_SETSTYLE replaces the button styles,
        // so BS_NOTIFY is given again; without it BN_SETFOCUS and BN_KILLFOCUS would stop coming.
        if ((GetWindowLongW(child.window, GWL_STYLE) & BS_TYPEMASK) != wanted)
            SendMessageW(child.window, BM_SETSTYLE, WPARAM(wanted | BS_NOTIFY), TRUE);
    }
}

void Win32FormWindow::onCommand(WPARAM wParam, LPARAM lParam)
{
    Child* child = childOf(reinterpret_cast<HWND>(lParam));
    if (child == nullptr)
        return; // IDOK and IDCANCEL from the dialog manager: no button of ours
    switch (HIWORD(wParam)) {
    case BN_CLICKED:
        if (child->onClick) {
            const std::function<void()> handler = child->onClick; // may be replaced while it runs
            DispatchEvent(handler);
        }
        break;
    case BN_SETFOCUS:
        focused_ = child->window;
        ShowDefaultButton(child->window);
        break;
    case BN_KILLFOCUS:
        // If an edit field gets the focus next, no button looks like the default; if a button
        // does, its BN_SETFOCUS marks it.
        ShowDefaultButton(nullptr);
        break;
    case EN_SETFOCUS:
        focused_ = child->window;
        break;
    default: break;
    }
}

LRESULT Win32FormWindow::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A case that returns 0 has used up the message; one that breaks still lets DefWindowProcW do
    // its part.
    switch (message) {
    case WM_COMMAND:
        onCommand(wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        // On deactivation the focused child is noted, and a focus elsewhere leaves focused_ as it
        // was. On activation a non-zero high word means minimised, when no focus is set.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (childOf(GetFocus()) != nullptr)
                focused_ = GetFocus();
        } else if (HIWORD(wParam) == 0 && focused_ != nullptr) {
            SetFocus(focused_); // back where it was, not on the window itself
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (focused_ != nullptr)
            SetFocus(focused_);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // The suggested rectangle is already scaled for the new dpi, so it is used as it is.
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        layOut(LOWORD(wParam));
        return 0;
    }
    case WM_DESTROY:
        if (Application != nullptr && Application->MainForm() == &form_)
            PostQuitMessage(0); // closing the main form ends the program
        break;
    case WM_NCDESTROY:
        // This is the window's last message. With the handle null, Show, Close and the destructor
        // leave the window alone.
        window_ = nullptr;
        for (Child& child : children_)
            child.window = nullptr;
        focused_ = nullptr;
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam); // window_ is null after WM_NCDESTROY
}

LRESULT CALLBACK Win32FormWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) noexcept
{
    return GuardedCall(
        [&]() -> LRESULT {
            // WM_NCCREATE arrives before CreateWindowExW returns, so window_ is set here for
            // handle() to use. Messages before it, or after the pointer is cleared, find null and
            // get the default treatment.
            if (message == WM_NCCREATE) {
                auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
                auto* self = static_cast<Win32FormWindow*>(create->lpCreateParams);
                self->window_ = window;
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            }
            auto* self = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self == nullptr)
                return DefWindowProcW(window, message, wParam, lParam);
            return self->handle(window, message, wParam, lParam);
        },
        0);
}

bool HandleFormKeyboard(MSG& message)
{
    // Keys go to the focused control, so its top-level window is looked up; thread messages have
    // no window and are left to the loop.
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    Win32FormWindow* form = formWindowOf(root);
    if (form == nullptr)
        return false;
    // Enter is tried before IsDialogMessageW, which would otherwise handle the key its own way.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && form->ClickFocusedButton())
        return true;
    // IsDialogMessageW dispatches what it processes, so true must keep the loop from dispatching
    // the message again.
    if (!IsDialogMessageW(root, &message))
        return false;
    // The dialog manager clears the default look as the focus moves: give it
    // back to the focused button, if a button has the focus.
    if (message.message == WM_KEYDOWN)
        form->ShowDefaultButton(GetFocus());
    return true;
}

std::unique_ptr<TFormWindow> CreateFormWindow(TForm& form, const TFormDescription& description)
{
    return std::make_unique<Win32FormWindow>(form, description);
}

HWND Win32WindowOf(const TForm& form)
{
    // The cast gives null for a form without a window object as well as for another kind of
    // TFormWindow.
    auto* window = dynamic_cast<Win32FormWindow*>(form.Window());
    return window != nullptr ? window->Handle() : nullptr;
}
