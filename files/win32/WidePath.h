#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program holds names as UTF-8; the Win32 API takes UTF-16.
// Malformed UTF-8 gives no name at all, so that no other file is ever meant.
[[nodiscard]] std::optional<std::wstring> WideFromUtf8(std::string_view text);
// An unpaired surrogate (possible in a Windows name) becomes U+FFFD.
[[nodiscard]] std::string Utf8FromWide(std::wstring_view text);

// A path for the Win32 API: none for malformed UTF-8, an empty path, or a
// NUL inside it (the API would stop there and name another file).
[[nodiscard]] std::optional<std::wstring> WidePathFromUtf8(std::string_view path);

// The folder part of `path` with its final separator, "" for a bare name;
// a drive ("C:name") counts as folder.
[[nodiscard]] std::wstring FolderOf(std::wstring_view path);
// The last part of `path`, after its folder.
[[nodiscard]] std::wstring FileNameOf(std::wstring_view path);

// Whether Windows takes `path` for a device rather than a file in a folder:
// "\\.\..." names, and NUL, CON, COM1 ... in any folder and with any
// extension ("NUL.txt"), as far as this system's own rule goes.
[[nodiscard]] bool NamesDevice(const std::wstring& path);
