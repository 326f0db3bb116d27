#include "ConvertFiles.h"

#include "ChunkError.h"
#include "Console.h"
#include "Error.h"
#include "Exception.h"
#include "HexOffset.h"
#include "Jobs.h"
#include "PlanFile.h"
#include "Paths.h"
#include "ReadWholeFile.h"
#include "Report.h"
#include "SaveOutput.h"
#include "StructureHint.h"

#include <charconv>
#include <filesystem>
#include <new>
#include <set>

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
void tellOf(const Options& options, Report& report, const std::string& file,
            const FileConversion& result)
{
    if (result.trailingBytes > 0)
        report.Warning(file, std::to_string(result.trailingBytes) +
                                 (result.trailingBytes == 1 ? " byte" : " bytes") +
                                 " after the main function, copied unchanged");
    if (!options.verbose)
        return;
    for (const RoundedConstant& constant : result.rounded)
        report.Detail(file + ": offset " + HexOffset(constant.offset) + ": " +
                      shortest(constant.before) + " rounded to " + shortest(double(constant.after)));
}

// Converts one file into `batch`; returns the reason it failed, or an empty string.
std::string convertOne(const Options& options, const Converter& convert, const Job& job,
                       OutputBatch& batch, Report& report, std::uint64_t& bytesRead,
                       bool suggestAsk)
{
    // The hint to use the window's scan, only where the scan can help.
    std::string hint;
    try {
        if (!options.inPlace && SameFile(job.input, job.output))
            return "the output " + job.output + " is this input; give --in-place to replace it";
        ByteBuffer input = ReadWholeFile(job.input);
        bytesRead += input.size();
        if (suggestAsk)
            hint = StructureHint(input, options.command);
        const FileConversion result = convert(std::move(input), job.input);
        tellOf(options, report, job.input, result);
        batch.Add(job.input, job.output, result.bytes, result.outcome);
        return {};
    } catch (const Error& error) {
        return ErrorText(error) + (error.Kind() == ErrorKind::Chunk ? hint : "");
    } catch (const ChunkError& error) {
        return "offset " + HexOffset(error.Offset()) + ": " + error.Reason() + hint;
    } catch (const Exception& error) {
        return error.Message();
    } catch (const AnswersEnded& error) {
        return error.what();
    } catch (const std::bad_alloc&) {
        return "not enough memory to convert it";
    } catch (const std::filesystem::filesystem_error& error) {
        return error.what();
    }
}

} // namespace

int ConvertFiles(const Options& options, const Converter& convert, bool suggestAsk)
{
    Report report(options.quiet, StderrIsTerminal() && options.answers != AnswerMode::Ask,
                  options.command == Command::Convert ? Tally::Rounded : Tally::Widened);
    const std::vector<Job> jobs = CollectJobs(options, report);
    std::set<std::string> outputs;
    std::uint64_t bytesRead = 0;
    // Files answered on the terminal are each put in place at once: a user
    // who stops the run keeps what was answered.
    OutputBatch batch(report, options.answers == AnswerMode::Ask ? 1 : BatchFiles, BatchBytes);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        report.Progress(i, jobs.size(), bytesRead, job.input);
        const std::string key = Utf8FromPath(PathFromUtf8(job.output).lexically_normal());
        if (!outputs.insert(key).second) {
            report.Failed(job.input, "its output " + job.output +
                                         " is also the output of an earlier input of this run");
            continue;
        }
        const std::string failure = convertOne(options, convert, job, batch, report, bytesRead,
                                               suggestAsk);
        if (!failure.empty())
            report.Failed(job.input, failure);
    }
    batch.Commit();
    report.Summary();
    return report.ExitStatus();
}
