#pragma once

#include "ByteBuffer.h"
#include "Options.h"
#include "WidenChunk.h"

#include <functional>
#include <stdexcept>
#include <string>

// What a run does to each file's bytes; throws ChunkError, Error or
// AnswersEnded for a file that cannot be converted.
using Converter = std::function<ConvertedChunk(ByteBuffer&& input, const std::string& file)>;

// The user's answers ran out (end of input) before the scan was done.
class AnswersEnded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// widen's conversion for the options' --answers, --offset and --fix-header.
// Reads the plan file first; throws PlanFileError or Error when it cannot.
[[nodiscard]] Converter WidenConverter(const Options& options);

// fix-header's conversion.
[[nodiscard]] Converter FixHeaderConverter();
