#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Writes `bytes` to `path` so that a good file is never replaced by a partial
// one: a regular file (or a new name) is written to a temporary file beside it,
// synced, and renamed over the old one only when every byte is on disk. A path
// that exists and is not a regular file (a device, a FIFO) is written directly;
// a FIFO is opened without blocking.
// Throws Exception "Cannot create file <path>" when the file cannot be created,
// and Exception "Stream write error" when the bytes cannot all be written.
void SaveBytesToFile(const QString& path, std::span<const std::uint8_t> bytes);
