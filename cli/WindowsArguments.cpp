/*
 * Builds the argument list from the wide command line that Windows keeps, not from main's narrow
 * one. Each argument is either copied or, when it is a pattern, replaced by the names found in its
 * folder. One flag carried from argument to argument keeps option values out of that expansion.
 * All text stays wide until it is stored, when it becomes UTF-8.
 */
#include "WindowsArguments.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace {

// Two calls: the first only measures, the second fills a string of exactly that size. Empty text
// or a failed measurement gives an empty string.
std::string utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                            nullptr);
    return out;
}

bool takesValue(const std::wstring& option)
{
    return option == L"-o" || option == L"-d" || option == L"--answers" || option == L"--offset" ||
           option == L"--to";
}

// The names matching `pattern` in its folder, with the folder as written; none
// when nothing matches.
std::vector<std::string> expand(const std::wstring& pattern)
{
    // A colon also ends the folder, so `C:*.txt` has the folder `C:` and yields names such as
    // `C:a.txt`.
    const std::size_t slash = pattern.find_last_of(L"\\/:");
    const std::wstring folder = slash == std::wstring::npos ? L"" : pattern.substr(0, slash + 1);
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring part = pattern.substr(folder.size());
        if (name.front() == L'.' && (part.empty() || part.front() != L'.'))
            continue; // hidden by a leading dot, as a shell would
        names.push_back(utf8(folder + name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Compared as UTF-8 bytes, so `B.txt` comes before `a.txt`.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> WindowsArguments()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr)
        return arguments;
    bool isValue = false;
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = wide[i];
        const bool wildcard = argument.find_first_of(L"*?") != std::wstring::npos;
        std::vector<std::string> matches;
        // A wildcard was found, so the argument is not empty and front() is valid.
        if (!isValue && wildcard && argument.front() != L'-')
            matches = expand(argument);
        if (matches.empty())
            arguments.push_back(utf8(argument));
        else
            arguments.insert(arguments.end(), matches.begin(), matches.end());
        // Set after the argument is handled, so it governs the next one: in `-o *.txt` the pattern
        // stays literal.
        isValue = takesValue(argument);
    }
    LocalFree(wide);
    return arguments;
}
