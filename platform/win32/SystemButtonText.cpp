#include "SystemButtonText.h"

#include "Win32Api.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace {

std::wstring englishText(int id)
{
    switch (id) {
    case IDYES: return L"&Yes";
    case IDNO: return L"&No";
    case IDCANCEL: return L"Cancel";
    default: return L"OK";
    }
}

// MB_GetString (user32, Windows 2000 on): the texts of MessageBoxW's buttons.
// Looked up at run time: Wine's user32 has none.
std::wstring fromMessageBoxStrings(int id)
{
    using GetString = LPCWSTR(WINAPI*)(UINT);
    const auto get = reinterpret_cast<GetString>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "MB_GetString")));
    if (get == nullptr)
        return {};
    const LPCWSTR text = get(UINT(id - 1)); // indexed from IDOK - 1
    return text != nullptr ? std::wstring(text) : std::wstring();
}

INT_PTR CALLBACK doNothing(HWND, UINT, WPARAM, LPARAM) noexcept
{
    return FALSE;
}

// Wine builds MessageBoxW from the dialog template MSGBOX in user32, in the
// user's language: its button of that id, read from the dialog made hidden.
std::wstring fromMessageBoxTemplate(int id)
{
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const HRSRC found = FindResourceW(user32, L"MSGBOX", MAKEINTRESOURCEW(5)); // RT_DIALOG
    const HGLOBAL loaded = found != nullptr ? LoadResource(user32, found) : nullptr;
    const void* shape = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = found != nullptr ? SizeofResource(user32, found) : 0;
    if (shape == nullptr || size < sizeof(DLGTEMPLATE))
        return {};
    // A copy without WS_VISIBLE; the style is the first field of a
    // DLGTEMPLATE and the fourth of a DLGTEMPLATEEX.
    std::vector<DWORD> copy((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    std::memcpy(copy.data(), shape, size);
    const bool extended = (copy[0] >> 16) == 0xFFFF;
    if (extended && size < 4 * sizeof(DWORD))
        return {};
    copy[extended ? 3 : 0] &= ~DWORD(WS_VISIBLE);
    const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), nullptr,
                                                   doNothing, 0);
    if (dialog == nullptr)
        return {};
    wchar_t text[64] = {};
    const UINT length = GetDlgItemTextW(dialog, id, text, UINT(std::size(text)));
    DestroyWindow(dialog);
    return std::wstring(text, length);
}

} // namespace

std::wstring SystemButtonText(int id)
{
    if (std::wstring text = fromMessageBoxStrings(id); !text.empty())
        return text;
    if (std::wstring text = fromMessageBoxTemplate(id); !text.empty())
        return text;
    return englishText(id);
}
