#pragma once

#include "Win32Api.h"

#include <string>

// Measuring and placing the program's boxes: shared by the system's message
// boxes and the prompt of our own.

// The size `text` takes in `font`, every line whole (or wrapped at `width`,
// long words broken as an edit control breaks them).
[[nodiscard]] SIZE TextSize(HFONT font, const std::wstring& text, int width = 0);

// The work area of the screen that `window` is on.
[[nodiscard]] RECT WorkAreaOf(HWND window);

// The middle of `window`.
[[nodiscard]] POINT CentreOf(HWND window);

// `box` placed over `centre` (when given), then moved inside `work`; its top
// left corner wins where it is larger (the title bar stays reachable).
void PlaceWithin(HWND box, const RECT& work, const POINT* centre);
