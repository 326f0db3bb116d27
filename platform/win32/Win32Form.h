#pragma once

#include "Win32Api.h"

class TForm;

// The window of a form, for the Win32 backend's own code and its tests; null
// before the form has one and once it is closed.
[[nodiscard]] HWND Win32WindowOf(const TForm& form);

// Registers the window class of forms, with the application's icon MAINICON
// as its large and small icon. Does it once; later calls do nothing.
void RegisterFormWindowClass();

// The keyboard interface of forms, for the message loop before it dispatches
// `message`: Enter clicks the focused button, Tab and Shift+Tab move through
// the tab stops. True when the message was used up here.
[[nodiscard]] bool HandleFormKeyboard(MSG& message);
