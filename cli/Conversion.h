#pragma once

#include "ByteBuffer.h"
#include "ConvertChunk.h"
#include "Options.h"
#include "Report.h"
#include "WidenChunk.h"

#include <functional>
#include <stdexcept>
#include <string>

// What a conversion made of one file.
struct FileConversion {
    ByteBuffer bytes;
    FileOutcome outcome;
    std::vector<RoundedConstant> rounded; // listed by --verbose
    std::size_t trailingBytes = 0;        // after the main function, copied: warned of
};

// The result of the window's scan or of fix-header, which widen `widened` constants.
[[nodiscard]] FileConversion Widened(ConvertedChunk&& chunk);

// What a run does to each file's bytes; throws Error, ChunkError, Exception or
// AnswersEnded for a file that cannot be converted.
using Converter = std::function<FileConversion(ByteBuffer&& input, const std::string& file)>;

// The user's answers ran out (end of input) before the scan was done.
class AnswersEnded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// widen's conversion for the options' --answers, --offset and --fix-header.
// Reads the plan file first; throws PlanFileError or Exception when it cannot.
[[nodiscard]] Converter WidenConverter(const Options& options);

// fix-header's conversion.
[[nodiscard]] Converter FixHeaderConverter();
