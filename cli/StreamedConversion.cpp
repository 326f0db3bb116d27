/*
 * Takes a large file from input to target without holding back writes until the conversion ends.
 * BeginLargeRead and BeginStreamed each decide whether a file qualifies, and null from either is a
 * choice of the usual path, not an error. ConvertStreamed then joins the read and the save through
 * two small adapters, and SaveStreamed must come last, since it alone puts the result in place.
 */
#include "StreamedConversion.h"

#include "ChunkCursor.h"
#include "Error.h"
#include "Paths.h"
#include "ReadInput.h"
#include "ReadWholeFile.h"
#include "SaveOutput.h"

#include <system_error>

namespace {

// The conversion's pieces, handed to the save.
class SaveDrain : public ChunkDrain {
public:
    explicit SaveDrain(StreamedSave& save) : save_(save) {}

    // Hands over a filled piece and gets back the space the conversion fills next.
    std::span<std::uint8_t> Drain(std::span<const std::uint8_t> filled) override { return save_.Next(filled); }
    void Finish(std::span<const std::uint8_t> filled) override { save_.Last(filled); }

private:
    StreamedSave& save_;
};

// The input's parts, waited for as the conversion reaches them.
class ReadSource : public ChunkSource {
public:
    ReadSource(WholeFileRead& read, const std::filesystem::path& file) : read_(read), file_(file) {}

    std::size_t Ready(std::size_t count) override
    {
        // A read error surfaces here, in the middle of the conversion, so it gets the file's name
        // here.
        return ReadOf(file_, [&] { return read_.Wait(count); });
    }

private:
    WholeFileRead& read_;
    const std::filesystem::path& file_;
};

} // namespace

std::unique_ptr<WholeFileRead> BeginLargeRead(const Options& options, const Converter& convert,
                                              const std::filesystem::path& input)
{
    if (options.toStandardOutput || !convert.Streamed())
        return nullptr;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(input, error);
    // On failure file_size returns the largest uintmax_t, which would pass the size test, so
    // `error` is tested too. The bound is 8388608 bytes: a file one byte shorter returns null.
    if (error || size < StreamedFrom) // a file that cannot be sized is read the usual way, which tells why
        return nullptr;
    return ReadOf(input, [&] { return WholeFileRead::Begin(PathText(input)); });
}

std::unique_ptr<StreamedSave> BeginStreamed(const Options& options, const Converter& convert, const Job& job,
                                            std::size_t size, OutputBatch& batch)
{
    if (size < StreamedFrom || options.toStandardOutput || !convert.Streamed())
        return nullptr;
    // Comes after the checks, so that a file that does not qualify leaves the batch pending.
    batch.Commit();
    // A bare file name has an empty parent, and there is no folder to make.
    if (const std::filesystem::path folder = job.output.parent_path(); !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) // told by the usual way, after the conversion
            return nullptr;
    }
    return StreamedSave::Begin(PathText(job.output));
}

FileConversion ConvertStreamed(const Converter& convert, std::span<const std::uint8_t> input,
                               WholeFileRead* reading, const std::filesystem::path& file, StreamedSave& save)
{
    SaveDrain drain(save);
    if (reading == nullptr)
        return convert.Streamed()(input, nullptr, file, drain);
    ReadSource source(*reading, file);
    FileConversion result = convert.Streamed()(input, &source, file, drain);
    // Before the result is returned, so a read that fails late throws before the caller can commit
    // the save.
    ReadOf(file, [&] { reading->Done(); });
    return result;
}

std::optional<ErrorLine> SaveStreamed(StreamedSave& save, const Job& job, const FileOutcome& outcome,
                                      Report& report)
{
    try {
        // A failed write throws here, so Commit is not reached.
        save.Written();
    } catch (Error& error) {
        error.InFile(job.output); // as a write of the batch is told
        throw;
    }
    try {
        save.Commit();
    } catch (const Error& error) {
        return ErrorLine{job.input, error.Describe()}; // as a batch's commit tells it
    }
    report.Converted(outcome);
    return std::nullopt;
}
