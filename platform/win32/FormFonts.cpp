/*
 * Creates fonts by falling back step by step: the wanted face if it is installed, then one the
 * system suggests, then a copy of a stock font. The installed check comes first because
 * CreateFontIndirectW does not fail on an unknown face but silently picks a substitute. The caller
 * owns each font returned.
 */
#include "FormFonts.h"

#include "Dpi.h"

#include <cwchar>

namespace {

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) noexcept
{
    *reinterpret_cast<bool*>(found) = true;
    return 0; // one is enough
}

LOGFONTW namedFont(const std::wstring& faceName, LONG height)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    // At most 31 characters are copied into the zeroed array, so the name stays terminated.
    wcsncpy(font.lfFaceName, faceName.c_str(), LF_FACESIZE - 1);
    return font;
}

} // namespace

bool FontFamilyInstalled(const std::wstring& faceName)
{
    // A name this long would be cut by namedFont and could match another family.
    if (faceName.empty() || faceName.size() >= LF_FACESIZE)
        return false;
    const ScreenDC screen;
    LOGFONTW wanted = namedFont(faceName, 0);
    bool found = false;
    EnumFontFamiliesExW(screen.get(), &wanted, noteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

UniqueFont CreateFormFont(const std::wstring& faceName, int points, unsigned dpi)
{
    if (FontFamilyInstalled(faceName)) {
        // Negative asks for character height, without internal leading: 10 points at 96 dpi give
        // -13.
        const LOGFONTW font = namedFont(faceName, -MulDiv(points, int(dpi), 72));
        if (UniqueFont made{CreateFontIndirectW(&font)})
            return made;
    }
    LOGFONTW message{};
    if (MessageFontAtDpi(dpi, message))
        if (UniqueFont made{CreateFontIndirectW(&message)})
            return made;
    // A copy of the stock GUI font, so that the caller owns what it gets.
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    return UniqueFont{CreateFontIndirectW(&stock)};
}

bool IsFixedPitch(HFONT font)
{
    const ScreenDC screen;
    const SelectedFont selected(screen.get(), font);
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(screen.get(), &metrics))
        return false;
    // The flag's name reads backwards: set means variable pitch.
    return (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
}

UniqueFont CreateFixedPitchFont(LONG height)
{
    if (FontFamilyInstalled(L"Courier New")) {
        const LOGFONTW font = namedFont(L"Courier New", height);
        UniqueFont made{CreateFontIndirectW(&font)};
        if (made && IsFixedPitch(made.get()))
            return made;
    }
    // With no face name, the font mapper chooses by pitch and family; its choice is checked below
    // before it is used.
    LOGFONTW font = namedFont(L"", height);
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    UniqueFont made{CreateFontIndirectW(&font)};
    if (made && IsFixedPitch(made.get()))
        return made;
    LOGFONTW stock{};
    GetObjectW(GetStockObject(ANSI_FIXED_FONT), sizeof stock, &stock);
    return UniqueFont{CreateFontIndirectW(&stock)};
}
