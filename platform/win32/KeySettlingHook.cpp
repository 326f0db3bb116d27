#include "KeySettlingHook.h"

namespace {

KeySettlingHook* current = nullptr; // the one whose hook is set

// A key message's kind, from its flags: bit 31 a release, bit 30 a key that
// was down already (a repeat).
KeySettling::KeyEvent kindOf(const MSG& message)
{
    if ((message.lParam & (LPARAM(1) << 31)) != 0)
        return KeySettling::KeyEvent::Release;
    if ((message.lParam & (LPARAM(1) << 30)) != 0)
        return KeySettling::KeyEvent::Repeat;
    return KeySettling::KeyEvent::Press;
}

} // namespace

KeySettlingHook::~KeySettlingHook()
{
    if (current == this)
        current = nullptr;
}

void KeySettlingHook::Begin() noexcept
{
    settling_.Begin(KeySettling::Clock::now());
    if (!hook_)
        hook_.reset(SetWindowsHookExW(WH_GETMESSAGE, messageHook, nullptr, GetCurrentThreadId()));
    current = hook_ ? this : nullptr; // without a hook, keys reach the window as before
}

void KeySettlingHook::End() noexcept
{
    settling_.End();
    hook_.reset();
    current = nullptr;
}

void KeySettlingHook::take(MSG& message) noexcept
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (settling_.Drops(kindOf(message), KeySettling::Clock::now()))
            message.message = WM_NULL;
        break;
    case WM_CHAR: // made of a key already judged: no new key
    case WM_SYSCHAR:
        if (settling_.WouldDrop(kindOf(message), KeySettling::Clock::now()))
            message.message = WM_NULL;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        settling_.End();
        break;
    default: return;
    }
    if (!settling_.Active()) {
        hook_.reset(); // removing a hook from inside it is allowed: this call is its last
        current = nullptr;
    }
}

// Messages a loop only peeks at come again when taken: only those taken are judged.
LRESULT CALLBACK KeySettlingHook::messageHook(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    if (code == HC_ACTION && wParam == PM_REMOVE && current != nullptr)
        current->take(*reinterpret_cast<MSG*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
