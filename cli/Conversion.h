#pragma once

#include "ByteBuffer.h"
#include "ConvertChunk.h"
#include "Options.h"
#include "Report.h"
#include "WidenChunk.h"

#include <filesystem>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>

class ChunkDrain;  // ChunkCursor.h
class ChunkSource; // ChunkCursor.h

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
using WholeConversion =
    std::function<FileConversion(ByteBuffer&& input, const std::filesystem::path& file)>;

// The same conversion with its output handed to `out` a piece at a time as
// it is made (FileConversion::bytes left empty); `input` may still be coming
// in from `source` (null when it is all there).
using StreamedConversion =
    std::function<FileConversion(std::span<const std::uint8_t> input, ChunkSource* source,
                                 const std::filesystem::path& file, ChunkDrain& out)>;

// A run's conversion: called as a WholeConversion, and where it can also
// stream its output (the structure's), that way too.
class Converter {
public:
    Converter() = default;
    // A conversion that only makes its output whole.
    template <class Whole>
        requires(!std::is_same_v<std::remove_cvref_t<Whole>, Converter> &&
                 std::is_invocable_r_v<FileConversion, Whole&, ByteBuffer&&, const std::filesystem::path&>)
    Converter(Whole whole) : whole_(std::move(whole))
    {
    }
    Converter(WholeConversion whole, StreamedConversion streamed)
        : whole_(std::move(whole)), streamed_(std::move(streamed))
    {
    }

    FileConversion operator()(ByteBuffer&& input, const std::filesystem::path& file) const
    {
        return whole_(std::move(input), file);
    }
    // Empty where the output is only made whole (the window's scan, fix-header).
    [[nodiscard]] const StreamedConversion& Streamed() const noexcept { return streamed_; }

private:
    WholeConversion whole_;
    StreamedConversion streamed_;
};

// widen's conversion for the options' --answers, --offset and --fix-header.
// Reads the plan file first; throws Error when it cannot (kind File, or kind
// Answers for a line that does not read, its message "FILE:LINE: reason").
[[nodiscard]] Converter WidenConverter(const Options& options);

// fix-header's conversion.
[[nodiscard]] Converter FixHeaderConverter();
