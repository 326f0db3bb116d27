#pragma once

// The messages of the file calls, one wording for every platform. Each takes
// the system's reason (SystemReason) first, before anything can change it;
// Message() is the program's own text, which the window shows.
#include "Error.h"

#include <cstdint>
#include <string>

[[nodiscard]] Error CannotCreateFile(const std::string& path);
[[nodiscard]] Error StreamWriteError();
// "Stream write error in file <path>", for a save of many files.
[[nodiscard]] Error StreamWriteErrorIn(const std::string& path);
[[nodiscard]] Error CannotOpenFile(const std::string& path);
[[nodiscard]] Error FileTooLarge(const std::string& path, std::uint64_t size);
// "File <path> changed while it was read": it ended early, or grew.
[[nodiscard]] Error FileChangedWhileRead(const std::string& path);
