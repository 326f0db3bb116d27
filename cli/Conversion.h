#pragma once

#include "ByteBuffer.h"
#include "Options.h"
#include "WidenChunk.h"

#include <filesystem>
#include <functional>

// What a run does to each file's bytes; throws Error for a file that cannot
// be converted.
using Converter =
    std::function<ConvertedChunk(ByteBuffer&& input, const std::filesystem::path& file)>;

// widen's conversion for the options' --answers, --offset and --fix-header.
// Reads the plan file first; throws Error when it cannot (kind File, or kind
// Answers for a line that does not read, its message "FILE:LINE: reason").
[[nodiscard]] Converter WidenConverter(const Options& options);

// fix-header's conversion.
[[nodiscard]] Converter FixHeaderConverter();
