/*
 * Turns the calling thread's last Win32 error into UTF-8 text: empty when no error is set, "error"
 * and the number when the system has no sentence for it.
 */
#include "SystemReason.h"

#include "WidePath.h"

#include <windows.h>

std::string SystemReason()
{
    // Read before FormatMessageW, which may overwrite it.
    const DWORD code = ::GetLastError();
    if (code == ERROR_SUCCESS)
        return {};
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return "error " + std::to_string(code);
    std::wstring_view words(text, length);
    // The system's sentence ends in a full stop and a line break.
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ' ||
                              words.back() == L'.'))
        words.remove_suffix(1);
    // Copied out before LocalFree, as words only views the system's buffer.
    std::string reason = Utf8FromWide(words);
    ::LocalFree(text);
    return reason;
}
