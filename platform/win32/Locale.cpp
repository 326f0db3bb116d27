// The decimal separator on Win32, read from the user's settings at each call
// (the window reads it once per Open). The settings are the values under
// HKCU\Control Panel\International, which also say the locale they were
// written for (LocaleName). Wine writes them afresh for the locale of each
// program it starts: a program started in another locale in the same prefix
// (another session) leaves that locale's values there, while this program's
// own locale stays. GetLocaleInfoEx returns those values for the user's
// locale, whatever locale they were written for, and under Wine keeps the
// first it read until the program ends. So: the user's own value where the
// settings are those of the user's locale; that locale's standard value where
// they were written for another.
#include "Locale.h"

#include "Win32Api.h"
#include "Win32Text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr wchar_t InternationalKey[] = L"Control Panel\\International";
constexpr std::size_t SeparatorRoom = 4; // the system allows three characters and the terminator

// A text value of the user's international settings; none when absent or
// longer than `room` characters with the terminator.
std::optional<std::wstring> settingOf(const wchar_t* name, std::size_t room)
{
    wchar_t value[LOCALE_NAME_MAX_LENGTH] = {};
    DWORD bytes = DWORD(std::min(room, std::size(value)) * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, InternationalKey, name, RRF_RT_REG_SZ, nullptr, value, &bytes)
        != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

std::optional<std::wstring> localeSeparator(const wchar_t* locale, LCTYPE flags)
{
    wchar_t separator[SeparatorRoom] = {};
    const int length = GetLocaleInfoEx(locale, LOCALE_SDECIMAL | flags, separator, int(SeparatorRoom));
    if (length <= 1)
        return std::nullopt;
    return std::wstring(separator, std::size_t(length - 1));
}

std::optional<std::wstring> userSeparator()
{
    wchar_t user[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(user, LOCALE_NAME_MAX_LENGTH) == 0)
        return localeSeparator(LOCALE_NAME_USER_DEFAULT, 0);
    const std::optional<std::wstring> writtenFor = settingOf(L"LocaleName", LOCALE_NAME_MAX_LENGTH);
    if (!writtenFor)
        return localeSeparator(LOCALE_NAME_USER_DEFAULT, 0);
    if (CompareStringOrdinal(writtenFor->c_str(), -1, user, -1, TRUE) != CSTR_EQUAL)
        return localeSeparator(user, LOCALE_NOUSEROVERRIDE); // another locale's settings
    if (std::optional<std::wstring> own = settingOf(L"sDecimal", SeparatorRoom); own && !own->empty())
        return own;
    return localeSeparator(user, LOCALE_NOUSEROVERRIDE);
}

} // namespace

std::string DecimalSeparator()
{
    const std::optional<std::wstring> separator = userSeparator();
    return separator ? Utf8FromUtf16(*separator) : std::string(".");
}
