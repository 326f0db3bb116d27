#pragma once

#include "ByteBuffer.h"

#include <filesystem>

// The whole file `path`, read as the window reads it. Throws Error (kind
// File) when it cannot be read, kind Memory when it is too large.
[[nodiscard]] ByteBuffer ReadInput(const std::filesystem::path& path);
