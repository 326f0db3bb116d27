#pragma once

#include "ByteBuffer.h"

#include <string>

// The whole content of the regular file `path` (UTF-8), read to its end.
// Anything else (missing, a folder, a pipe or device, no permission, held open
// for writing elsewhere where the system tells, a read error) throws Exception
// "Cannot open file <path>"; a file too large for memory throws Exception
// "Not enough memory to open file <path> (<size> bytes)". Never blocks on a pipe.
[[nodiscard]] ByteBuffer ReadWholeFile(const std::string& path);
