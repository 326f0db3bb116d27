/*
 * Converts names between UTF-8 and UTF-16, and splits or classifies Windows paths. Both
 * conversions call the API twice, first to measure and then to fill a string of that size.
 * WidePathFromUtf8 adds path checks to WideFromUtf8, while FolderOf and FileNameOf cut at the same
 * index, so their results joined give the path back.
 */
#include "WidePath.h"

#include <climits>
#include <cstddef>
#include <windows.h>

namespace {

constexpr std::wstring_view DevicePrefix = L"\\\\.\\";

[[nodiscard]] bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Where the last part of `path` starts.
[[nodiscard]] std::size_t fileNameStart(std::wstring_view path)
{
    std::size_t start = path.size();
    while (start > 0 && !isSeparator(path[start - 1]))
        --start;
    // With no separator found, a drive's colon ends the folder: "C:name" splits at 2 into "C:" and
    // "name".
    if (start == 0 && path.size() >= 2 && path[1] == L':')
        start = 2;
    return start;
}

} // namespace

std::optional<std::wstring> WideFromUtf8(std::string_view text)
{
    // The API fails on a zero length, which would make empty text look malformed.
    if (text.empty())
        return std::wstring();
    if (text.size() > std::size_t(INT_MAX))
        return std::nullopt;
    const int length = int(text.size());
    // Given an explicit length, the API counts no terminator, so the result is the exact string
    // size.
    const int needed = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length,
                                             nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::wstring wide(std::size_t(needed), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                              needed)
        != needed)
        return std::nullopt;
    return wide;
}

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty() || text.size() > std::size_t(INT_MAX))
        return std::string();
    const int length = int(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0,
                                             nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string utf8(std::size_t(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::optional<std::wstring> WidePathFromUtf8(std::string_view path)
{
    std::optional<std::wstring> wide = WideFromUtf8(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos)
        return std::nullopt;
    return wide;
}

std::wstring FolderOf(std::wstring_view path)
{
    return std::wstring(path.substr(0, fileNameStart(path)));
}

std::wstring FileNameOf(std::wstring_view path)
{
    return std::wstring(path.substr(fileNameStart(path)));
}

bool NamesDevice(const std::wstring& path)
{
    if (path.starts_with(DevicePrefix))
        return true;
    // The system turns a reserved name into its device path ("\\.\NUL").
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // On success needed counts the terminating NUL and length does not: "\\.\NUL" gives 8, then 7.
    // A length of needed or more means the full path grew between the calls, as when the current
    // folder changes.
    if (length == 0 || length >= needed)
        return false;
    full.resize(length);
    return full.starts_with(DevicePrefix);
}
