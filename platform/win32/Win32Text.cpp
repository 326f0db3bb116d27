/*
 * Converts between the program's UTF-8 and the system's UTF-16, asking for the needed size first
 * and then filling a string of that size; window texts go through the same conversions.
 */
#include "Win32Text.h"

#include <climits>
#include <cstddef>
#include <stdexcept>

namespace {

int lengthAsInt(std::size_t length)
{
    // The API counts in int, where a wrapped length could turn negative, and -1 means
    // null-terminated.
    if (length > std::size_t(INT_MAX))
        throw std::length_error("text too long for the system");
    return int(length);
}

} // namespace

std::wstring Utf16FromUtf8(std::string_view text)
{
    // The system call fails for a length of 0.
    if (text.empty())
        return {};
    const int length = lengthAsInt(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(std::size_t(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string Utf8FromUtf16(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = lengthAsInt(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

std::string WindowTextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    // One more for the terminator: a text of 5 needs 6, and the resize cuts it back to 5.
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(std::size_t(got > 0 ? got : 0));
    return Utf8FromUtf16(text);
}

void SetWindowTextFrom(HWND window, const std::string& text)
{
    SetWindowTextW(window, Utf16FromUtf8(text).c_str());
}
