#include "Locale.h"

#include "Win32Api.h"
#include "Win32Text.h"

#include <cstddef>
#include <string>
#include <string_view>

std::string DecimalSeparator()
{
    wchar_t separator[8] = {}; // the system allows four characters and the terminator
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    if (length <= 1)
        return ".";
    return Utf8FromUtf16(std::wstring_view(separator, std::size_t(length - 1)));
}
