#pragma once

#include "Win32Api.h"

#include <string>
#include <string_view>

// The program's UTF-8 text and the UTF-16 of the Win32 API. A malformed
// sequence becomes U+FFFD rather than being dropped.
[[nodiscard]] std::wstring Utf16FromUtf8(std::string_view text);
[[nodiscard]] std::string Utf8FromUtf16(std::wstring_view text);

// The text of a window (a control, a caption) in UTF-8, and setting it.
[[nodiscard]] std::string WindowTextOf(HWND window);
void SetWindowTextFrom(HWND window, const std::string& text);
