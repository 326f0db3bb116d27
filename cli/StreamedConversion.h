#pragma once

#include "Conversion.h"
#include "ErrorLine.h"
#include "Jobs.h"
#include "Options.h"
#include "Report.h"
#include "StreamedSave.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

class OutputBatch;
class WholeFileRead;

// From this size on, an input is converted straight into its file, a piece
// at a time (docs/performance.md), where the conversion streams and the
// output is a file to replace.
inline constexpr std::size_t StreamedFrom = std::size_t{8} << 20;

// The read of `input` begun, where it is a large file that the run may
// convert as it comes in (a conversion that streams, into files): null for
// the usual read. Throws as ReadInput does.
[[nodiscard]] std::unique_ptr<WholeFileRead> BeginLargeRead(const Options& options, const Converter& convert,
                                                            const std::filesystem::path& input);

// The save that a large input of `size` bytes converts into, its temporary
// file made beside `job`'s output (its folder created first); the files of
// `batch` are put in place before it, so that the run tells its files in
// order. Null for the usual way, which then tells any failure as for every
// file: a small input, standard output, a conversion that does not stream,
// an output that is no file or cannot be made.
[[nodiscard]] std::unique_ptr<StreamedSave> BeginStreamed(const Options& options, const Converter& convert,
                                                          const Job& job, std::size_t size, OutputBatch& batch);

// Converts `input` of `file` into `save`, each part of it waited for as it
// is reached where `reading` is still reading it (then the read is seen
// through: a file that changed meanwhile fails); throws the conversion's
// Error, or the read's.
[[nodiscard]] FileConversion ConvertStreamed(const Converter& convert, std::span<const std::uint8_t> input,
                                             WholeFileRead* reading, const std::filesystem::path& file,
                                             StreamedSave& save);

// Once converted: waits for the writes (a write that failed throws its Error,
// under the output's name), flushes the file and puts it in place. Tells
// the report the file converted, or returns why it was not put in place,
// as a batch's commit tells it.
[[nodiscard]] std::optional<ErrorLine> SaveStreamed(StreamedSave& save, const Job& job,
                                                    const FileOutcome& outcome, Report& report);
