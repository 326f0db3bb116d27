#pragma once

#include "Win32Handles.h"

#include <string>

// The form's font at `dpi`: `faceName` at `points` where the system has that
// face, else the system's message font.
[[nodiscard]] UniqueFont CreateFormFont(const std::wstring& faceName, int points, unsigned dpi);

// Whether a font family of that name is installed.
[[nodiscard]] bool FontFamilyInstalled(const std::wstring& faceName);

// A fixed-pitch font of cell height `height` (a LOGFONT height: negative for
// the character height): Courier New where it is fixed-pitch here, else the
// system's fixed-pitch face.
[[nodiscard]] UniqueFont CreateFixedPitchFont(LONG height);

// Whether `font` draws every glyph at the same width.
[[nodiscard]] bool IsFixedPitch(HFONT font);
