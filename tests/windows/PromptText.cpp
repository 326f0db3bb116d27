// prompt_text.exe: what the program's prompt shows, for the real-window test,
// which cannot read a window's text from the X display. Prints the number of
// the question being asked (0 when the dialog does not tell) and the text of
// the prompt titled "Replace?", with CR and LF written as \r and \n, on one
// line. Exits with 1 when no such prompt is shown.
#include "QuestionDialog.h"
#include "Win32Text.h"

#include <string>

int main()
{
    HWND prompt = FindWindowW(L"#32770", L"Replace?");
    if (prompt == nullptr || !IsWindowVisible(prompt))
        return 1;
    HWND text = GetDlgItem(prompt, 0xFFFF);
    if (text == nullptr)
        return 1;
    std::string line = std::to_string(reinterpret_cast<INT_PTR>(GetPropW(prompt, QuestionNumberProperty))) + " ";
    for (const char c : WindowTextOf(text)) {
        if (c == '\r')
            line += "\\r";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    line += "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
    return 0;
}
