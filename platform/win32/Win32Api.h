#pragma once

// <windows.h> for the window backend and its tests, without its macro
// MessageBox (for MessageBoxW), which would rename TApplication::MessageBox in
// whichever file saw it first. Include this instead of <windows.h>.
#include <windows.h>

#undef MessageBox
