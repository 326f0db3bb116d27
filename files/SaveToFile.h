#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes `bytes` to `path` (UTF-8) so that a good file is never replaced by a
// partial one: a regular file (or a new name) is written to a temporary file
// beside it, flushed to disk, and put in its place in one step only when every
// byte is there. A path that names a device or a pipe is written in place; a
// pipe is opened without blocking.
// Throws Error "Cannot create file <path>" when the file cannot be created,
// and Error "Stream write error" when the bytes cannot all be written.
void SaveBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes);
