// The application object on Win32: its title from the executable's path, the
// common controls, the message loop with the forms' keyboard interface, and
// the message box over the main form.
#include "TApplication.h"

#include "ApplicationTitle.h"
#include "Dpi.h"
#include "KeySettlingHook.h"
#include "QuestionDialog.h"
#include "Win32Api.h"
#include "Win32Form.h"
#include "Win32MessageBox.h"
#include "Win32Text.h"
#include "WindowProcGuard.h"

#include <commctrl.h>

#include <memory>
#include <string>

namespace {

// The executable's full path, however long; empty when the system cannot tell.
std::wstring modulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

// Win32 keeps the application's state itself (the window class, the queue),
// all but the settling of keys after a prompt series.
struct TApplication::Backend {
    KeySettlingHook keySettling;
};

TApplication::TApplication(const char* programName) : backend_(std::make_unique<Backend>())
{
    Application = this;
    DeclareDpiAwareness();
    const std::wstring path = modulePath();
    title_ = ApplicationTitleFromPath(!path.empty() ? Utf8FromUtf16(path)
                                                    : std::string(programName != nullptr ? programName : ""));
}

TApplication::~TApplication()
{
    forms_.clear(); // their windows go before the application
    backend_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    RegisterFormWindowClass(); // with MAINICON, the application's icon
}

int TApplication::Run()
{
    if (mainForm_ == nullptr)
        return 0;
    mainForm_->Show();
    if (Win32WindowOf(*mainForm_) == nullptr)
        return 0; // no window to wait for
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return int(message.wParam); // WM_QUIT: the main form has closed
        if (got == -1)
            return 1;
        if (!HandleFormKeyboard(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        ReportPendingErrors(); // errors caught inside callbacks, now that they have returned
    }
}

MessageResult TApplication::ShowMessage(const std::string& text, const std::string& caption,
                                        const MessageBoxStyle& style)
{
    HWND owner = mainForm_ != nullptr ? Win32WindowOf(*mainForm_) : nullptr;
    return ShowMessageBox(owner, text, caption, style);
}

std::unique_ptr<TPromptSeries::Box> TApplication::OpenQuestionBox(const std::string& caption,
                                                                  const MessageBoxStyle& style)
{
    HWND owner = mainForm_ != nullptr ? Win32WindowOf(*mainForm_) : nullptr;
    return OpenQuestionDialog(owner, caption, style);
}

void TApplication::SettleKeys() noexcept
{
    backend_->keySettling.Begin();
}

void TApplication::StopSettlingKeys() noexcept
{
    backend_->keySettling.End();
}
