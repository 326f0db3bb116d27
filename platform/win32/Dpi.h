#pragma once

#include "Win32Api.h"

// The form is designed at 96 pixels per inch; these scale it to a monitor's.
constexpr unsigned DesignDpi = 96;

// `pixels` at 96 dpi, at `dpi` (rounded to nearest).
[[nodiscard]] int ScaleForDpi(int pixels, unsigned dpi);

// Per-monitor awareness (v2 where the system has it, else v1, else system-wide)
// for a process that starts without the manifest saying so, such as a test.
void DeclareDpiAwareness() noexcept;

// The dpi of the monitor that `window` is on (of the screen where the system
// cannot tell per monitor).
[[nodiscard]] unsigned DpiOfWindow(HWND window) noexcept;

// The system's message font as it is at `dpi`; false when it cannot be had.
[[nodiscard]] bool MessageFontAtDpi(unsigned dpi, LOGFONTW& font) noexcept;
