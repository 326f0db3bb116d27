#include "ConvertFiles.h"

#include "Console.h"
#include "Error.h"
#include "ErrorLine.h"
#include "HexOffset.h"
#include "Jobs.h"
#include "Paths.h"
#include "ReadInput.h"
#include "Report.h"
#include "SaveOutput.h"
#include "StandardOutput.h"
#include "StreamedConversion.h"
#include "StructureHint.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <vector>

namespace {

// The shortest text that reads back as `value`.
std::string shortest(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// What the run says of a file converted: bytes left after the chunk, and with
// --verbose each constant rounded.
void tellOf(const Options& options, Report& report, const std::filesystem::path& file,
            const FileConversion& result)
{
    if (result.trailingBytes > 0)
        report.Warning(file, std::to_string(result.trailingBytes) +
                                 (result.trailingBytes == 1 ? " byte" : " bytes") +
                                 " after the main function, copied unchanged");
    if (!options.verbose)
        return;
    for (const RoundedConstant& constant : result.rounded)
        report.Detail(PathText(file) + ": offset " + HexOffset(constant.offset) + ": " +
                      shortest(constant.before) + " rounded to " + shortest(double(constant.after)));
}

// Converts one file into `batch`; returns why it failed, if it did.
std::optional<ErrorLine> convertOne(const Options& options, const Converter& convert,
                                    const Job& job, OutputBatch& batch, Report& report,
                                    std::uint64_t& bytesRead, bool suggestAsk)
{
    // The hint to use the window's scan, only where the scan can help.
    std::string hint;
    try {
        if (!options.inPlace && !options.toStandardOutput && SameFile(job.input, job.output))
            return ErrorLine{job.input, "the output " + PathText(job.output) +
                                            " is this input; give --in-place to replace it"};
        ByteBuffer input = batch.WithRoom([&] { return ReadInput(job.input); });
        bytesRead += input.size();
        // A large file is converted straight into its file (StreamedConversion.h).
        const std::unique_ptr<StreamedSave> streamed = BeginStreamed(options, convert, job, input.size(), batch);
        FileConversion result;
        try {
            result = streamed ? ConvertStreamed(convert, input, job.input, *streamed)
                              : convert(std::move(input), job.input);
        } catch (const Error&) {
            // The hint reads the chunk once more, only for a file that failed:
            // the run that succeeds neither parses twice nor keeps a copy.
            if (suggestAsk) {
                try {
                    hint = StructureHint(ReadInput(job.input), options.command);
                } catch (const Error&) {
                    // Unreadable now: the failure is told without a hint.
                }
            }
            throw;
        }
        tellOf(options, report, job.input, result);
        if (streamed)
            return SaveStreamed(*streamed, job, result.outcome, report);
        if (options.toStandardOutput) {
            WriteOutBytes(result.bytes);
            report.Converted(result.outcome);
        } else {
            batch.Add(job.input, job.output, result.bytes, result.outcome);
        }
        return std::nullopt;
    } catch (const Error& error) {
        return ErrorLineFor(error, job.input, hint);
    } catch (const std::bad_alloc&) {
        return ErrorLine{job.input, "not enough memory to convert it"};
    }
}

} // namespace

int ConvertFiles(const Options& options, const Converter& convert, bool suggestAsk)
{
    Report report(options.quiet, StderrIsTerminal() && options.answers != AnswerMode::Ask,
                  options.command == Command::Convert ? Tally::Rounded : Tally::Widened);
    const std::vector<Job> jobs = CollectJobs(options, report);
    std::set<std::filesystem::path> outputs;
    std::uint64_t bytesRead = 0;
    // Files answered on the terminal are each put in place at once: a user
    // who stops the run keeps what was answered.
    OutputBatch batch(report, options.answers == AnswerMode::Ask ? 1 : BatchFiles, BatchBytes);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        report.Progress(i, jobs.size(), bytesRead, job.input);
        if (!outputs.insert(job.output.lexically_normal()).second) {
            report.Failed(job.input, "its output " + PathText(job.output) +
                                         " is also the output of an earlier input of this run");
            continue;
        }
        const std::optional<ErrorLine> failure =
            convertOne(options, convert, job, batch, report, bytesRead, suggestAsk);
        if (failure)
            report.Failed(*failure);
    }
    batch.Commit();
    report.Summary();
    return report.ExitStatus();
}
