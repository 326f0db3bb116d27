#include "ConvertFiles.h"

#include "ConvertTogether.h"

#include "Console.h"
#include "Error.h"
#include "ErrorLine.h"
#include "HexOffset.h"
#include "Jobs.h"
#include "OutputFolders.h"
#include "Paths.h"
#include "ReadInput.h"
#include "ReadWholeFile.h"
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

// Converts the bytes of `job`'s input into `result` (straight into
// `streamed`'s file where given, as `reading` reads them where given); why
// it failed, if it did, with the hint to use the window's scan where the
// scan can help.
std::optional<ErrorLine> convertRead(const Options& options, const Converter& convert, const Job& job,
                                     ByteBuffer&& input, FileConversion& result, bool suggestAsk,
                                     StreamedSave* streamed = nullptr, WholeFileRead* reading = nullptr)
{
    try {
        result = streamed ? ConvertStreamed(convert, reading ? reading->Bytes() : input, reading, job.input,
                                            *streamed)
                          : convert(std::move(input), job.input);
        return std::nullopt;
    } catch (const Error& error) {
        // The hint reads the chunk once more, only for a file that failed:
        // the run that succeeds neither parses twice nor keeps a copy. A
        // file that did not read has no hint, as when the read came first.
        std::string hint;
        if (suggestAsk && error.Kind() != ErrorKind::File) {
            try {
                hint = StructureHint(ReadInput(job.input), options.command);
            } catch (const Error&) {
                // Unreadable now: the failure is told without a hint.
            }
        }
        return ErrorLineFor(error, job.input, hint);
    }
}

// Converts one file into `batch`; returns why it failed, if it did.
std::optional<ErrorLine> convertOne(const Options& options, const Converter& convert,
                                    const Job& job, OutputBatch& batch, Report& report,
                                    std::uint64_t& bytesRead, bool suggestAsk)
{
    try {
        if (!options.inPlace && !options.toStandardOutput && SameFile(job.input, job.output))
            return ErrorLine{job.input, "the output " + PathText(job.output) +
                                            " is this input; give --in-place to replace it"};
        // A large file is converted as it is read, straight into its file (StreamedConversion.h).
        const std::unique_ptr<WholeFileRead> reading =
            batch.WithRoom([&] { return BeginLargeRead(options, convert, job.input); });
        std::unique_ptr<StreamedSave> streamed;
        ByteBuffer input;
        if (reading) {
            streamed = BeginStreamed(options, convert, job, reading->Bytes().size(), batch);
            bytesRead += reading->Bytes().size();
            if (!streamed) // its output cannot be streamed: the usual way, from the whole file
                input = ReadOf(job.input, [&] { return reading->Whole(); });
        } else {
            input = batch.WithRoom([&] { return ReadInput(job.input); });
            bytesRead += input.size();
            streamed = BeginStreamed(options, convert, job, input.size(), batch);
        }
        FileConversion result;
        if (std::optional<ErrorLine> failure = convertRead(options, convert, job, std::move(input), result,
                                                           suggestAsk, streamed.get(),
                                                           streamed ? reading.get() : nullptr))
            return failure;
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
        return ErrorLineFor(error, job.input);
    } catch (const std::bad_alloc&) {
        return ErrorLine{job.input, "not enough memory to convert it"};
    }
}

// Whether each job's output is that of an earlier job of the run.
std::vector<bool> outputsTaken(const std::vector<Job>& jobs)
{
    std::set<std::filesystem::path> outputs;
    std::vector<bool> taken(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        taken[i] = !outputs.insert(jobs[i].output.lexically_normal()).second;
    return taken;
}

// Whether the run's files may be converted several at once: the structure's
// answers (no plan walked in order, no terminal asked), into files.
bool together(const Options& options)
{
    return (options.command == Command::Convert ||
            (options.command == Command::Widen && options.answers == AnswerMode::Auto)) &&
           !options.toStandardOutput;
}

} // namespace

int ConvertFiles(const Options& options, const Converter& convert, bool suggestAsk)
{
    Report report(options.quiet, StderrIsTerminal() && options.answers != AnswerMode::Ask,
                  options.command == Command::Convert ? Tally::Rounded : Tally::Widened);
    const std::vector<Job> jobs = CollectJobs(options, report);
    const std::vector<bool> taken = outputsTaken(jobs);
    std::uint64_t bytesRead = 0;
    // Files answered on the terminal are each put in place at once: a user
    // who stops the run keeps what was answered.
    OutputBatch batch(report, options.answers == AnswerMode::Ask ? 1 : BatchFiles, BatchBytes);
    // One job on this thread, as the run one file at a time does it.
    const auto alone = [&](std::size_t i) {
        const Job& job = jobs[i];
        if (taken[i]) {
            report.Failed(job.input, "its output " + PathText(job.output) +
                                         " is also the output of an earlier input of this run");
            return;
        }
        const std::optional<ErrorLine> failure =
            convertOne(options, convert, job, batch, report, bytesRead, suggestAsk);
        if (failure)
            report.Failed(*failure);
    };
    const std::size_t workers = together(options) ? WorkersFor(jobs.size()) : 1;
    std::optional<OutputFolders> folders;
    if (workers > 1) {
        if (options.outputFolder)
            folders.emplace(jobs);
        const TogetherRun run{
            jobs, taken, !options.inPlace,
            [&](const Job& job, ByteBuffer&& input, FileConversion& result) {
                return convertRead(options, convert, job, std::move(input), result, suggestAsk);
            },
            [&](const Job& job, const FileConversion& result) { tellOf(options, report, job.input, result); },
            alone};
        ConvertTogether(run, workers, batch, report, bytesRead);
    } else {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            report.Progress(i, jobs.size(), bytesRead, jobs[i].input);
            alone(i);
        }
    }
    batch.Commit();
    // A folder made ahead can be left empty only by a file that failed.
    if (folders && report.ExitStatus() != 0)
        folders->RemoveEmpty();
    report.Summary();
    return report.ExitStatus();
}
