/*
 * Answers the console queries through the Windows API and C runtime, turning the locale's UTF-16
 * separator into UTF-8.
 */
#include "Console.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

std::string utf8(const wchar_t* text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

bool StderrIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

bool StdinIsTerminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

std::string ConsoleDecimalSeparator()
{
    wchar_t separator[8] = {}; // the system allows four characters and the terminator
    // The count includes the terminator: a comma gives 2, so one character is converted; 0 is
    // failure, 1 an empty separator.
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    if (length <= 1)
        return ".";
    return utf8(separator, length - 1);
}

void PrepareConsole()
{
    SetConsoleOutputCP(CP_UTF8);
}

void SetStandardOutputBinary()
{
    // Output already buffered must leave under the old mode before the switch.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
