#pragma once

#include "ByteBuffer.h"

#include <cstdint>
#include <functional>
#include <string>

// The whole content of the regular file `path` (UTF-8), read to its end.
// Anything else (missing, a folder, a pipe or device, no permission, held open
// for writing elsewhere where the system tells, a read error) throws Error
// "Cannot open file <path>"; a file too large for memory throws Error
// "Not enough memory to open file <path> (<size> bytes)"; Message() is that
// text, Reason() the system's own words. Never blocks on a pipe. The bytes are
// in HugePageMemory, and so is an image made from them.
[[nodiscard]] ByteBuffer ReadWholeFile(const std::string& path);

// The same; `sized` is told the file's size once it is open, before anything
// is read or allocated, and may throw to read nothing.
[[nodiscard]] ByteBuffer ReadWholeFile(const std::string& path, const std::function<void(std::uint64_t)>& sized);
