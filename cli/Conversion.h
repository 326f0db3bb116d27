#pragma once

#include "ByteBuffer.h"
#include "ConvertChunk.h"
#include "Options.h"
#include "Report.h"
#include "WidenChunk.h"

#include <filesystem>
#include <functional>

// What a conversion made of one file.
struct FileConversion {
    ByteBuffer bytes;
    FileOutcome outcome;
    std::vector<RoundedConstant> rounded; // listed by --verbose
    std::size_t trailingBytes = 0;        // after the main function, copied: warned of
};

// The result of the window's scan or of fix-header, which widen `widened` constants.
[[nodiscard]] FileConversion Widened(ConvertedChunk&& chunk);

// What a run does to each file's bytes; throws Error for a file that cannot
// be converted.
using Converter =
    std::function<FileConversion(ByteBuffer&& input, const std::filesystem::path& file)>;

// widen's conversion for the options' --answers, --offset and --fix-header.
// Reads the plan file first; throws Error when it cannot (kind File, or kind
// Answers for a line that does not read, its message "FILE:LINE: reason").
[[nodiscard]] Converter WidenConverter(const Options& options);

// fix-header's conversion.
[[nodiscard]] Converter FixHeaderConverter();
