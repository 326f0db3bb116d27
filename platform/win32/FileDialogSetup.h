#pragma once

#include "Win32Api.h"

#include <commdlg.h>

#include <cstddef>
#include <string>
#include <vector>

// How the file dialogs are opened: the read-only box hidden, resizable,
// Explorer style, the current folder left as it was. Neither OFN_FILEMUSTEXIST
// nor OFN_PATHMUSTEXIST (Open takes a typed name that does not exist), nor
// OFN_OVERWRITEPROMPT (Save does not ask before replacing); no default
// extension, so Save adds none.
constexpr DWORD FileDialogFlags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_NOCHANGEDIR;

// Room for a path of the longest length the system allows, and its terminator.
constexpr std::size_t FileNameCapacity = 32768;

// "lua files|*.lub" -> L"lua files\0*.lub\0\0", as OPENFILENAMEW takes it;
// empty when the filter has no entry.
[[nodiscard]] std::wstring DialogFilterFrom(const std::string& filter);

// The dialog's file name buffer, holding `fileName` (UTF-8) so that the
// dialog offers it again; empty when it does not fit or names no file.
[[nodiscard]] std::vector<wchar_t> FileNameBufferWith(const std::string& fileName);
