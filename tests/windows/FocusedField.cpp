// focused_field.exe: where keys typed go under Wine, for the real-window
// tests: Wine hands keys to its own active window, which the X display does
// not tell. Prints the title of the foreground window, a tab, and the text of
// its control that has the keyboard focus (empty when none has), on one line.
// Exits with 1 when no window is in the foreground.
#include "Win32Text.h"

#include <string>
#include <vector>

int main()
{
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr)
        return 1;
    GUITHREADINFO thread {};
    thread.cbSize = sizeof thread;
    std::string text;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &thread) && thread.hwndFocus != nullptr) {
        // WM_GETTEXT, not GetWindowText: that gives only captions of another
        // program's windows, not what is typed into its fields.
        DWORD_PTR length = 0;
        if (SendMessageTimeoutW(thread.hwndFocus, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length) != 0) {
            std::vector<wchar_t> buffer(length + 1, L'\0');
            DWORD_PTR copied = 0;
            if (SendMessageTimeoutW(thread.hwndFocus, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                                    SMTO_ABORTIFHUNG, 2000, &copied) != 0)
                text = Utf8FromUtf16(std::wstring_view(buffer.data(), copied));
        }
    }
    const std::string line = WindowTextOf(foreground) + "\t" + text + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
    return 0;
}
