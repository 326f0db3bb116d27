#include "FileDialogSetup.h"

#include "FileFilter.h"
#include "Win32Text.h"

#include <algorithm>

std::wstring DialogFilterFrom(const std::string& filter)
{
    std::wstring pairs;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        pairs += Utf16FromUtf8(entry.Description);
        pairs += L'\0';
        pairs += Utf16FromUtf8(entry.Patterns);
        pairs += L'\0';
    }
    if (!pairs.empty())
        pairs += L'\0';
    return pairs;
}

std::vector<wchar_t> FileNameBufferWith(const std::string& fileName)
{
    std::vector<wchar_t> buffer(FileNameCapacity, L'\0');
    const std::wstring name = Utf16FromUtf8(fileName);
    if (name.size() < buffer.size() && name.find(L'\0') == std::wstring::npos)
        std::copy(name.begin(), name.end(), buffer.begin());
    return buffer;
}
