/*
 * Turns the program's UTF-8 filter and file name into the wide, NUL-separated or NUL-terminated
 * forms that the system's file dialogs read.
 */
#include "FileDialogSetup.h"

#include "FileFilter.h"
#include "win32/WidePath.h"
#include "Win32Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

std::wstring DialogFilterFrom(const std::string& filter)
{
    std::wstring pairs;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        pairs += Utf16FromUtf8(entry.Description);
        pairs += L'\0';
        pairs += Utf16FromUtf8(entry.Patterns);
        pairs += L'\0';
    }
    // Each string has its own NUL; this extra one ends the list.
    if (!pairs.empty())
        pairs += L'\0';
    return pairs;
}

std::vector<wchar_t> FileNameBufferWith(const std::string& fileName)
{
    std::vector<wchar_t> buffer(FileNameCapacity, L'\0');
    // A name that is no path (malformed UTF-8, a NUL inside) is not offered.
    const std::optional<std::wstring> name = WidePathFromUtf8(fileName);
    // Strictly less, so that at least one of the zeros filled in above stays as terminator.
    if (name && name->size() < buffer.size())
        std::copy(name->begin(), name->end(), buffer.begin());
    return buffer;
}
