#include "ConvertFiles.h"

#include "Console.h"
#include "Error.h"
#include "ErrorLine.h"
#include "Jobs.h"
#include "Paths.h"
#include "ReadInput.h"
#include "Report.h"
#include "SaveOutput.h"

#include <filesystem>
#include <new>
#include <optional>
#include <set>

namespace {

// Converts one file into `batch`; returns why it failed, if it did.
std::optional<ErrorLine> convertOne(const Options& options, const Converter& convert,
                                    const Job& job, OutputBatch& batch, std::uint64_t& bytesRead,
                                    bool suggestAsk)
{
    try {
        if (!options.inPlace && SameFile(job.input, job.output))
            return ErrorLine{job.input, "the output " + PathText(job.output) +
                                            " is this input; give --in-place to replace it"};
        ByteBuffer input = ReadInput(job.input);
        bytesRead += input.size();
        const ConvertedChunk result = convert(std::move(input), job.input);
        batch.Add(job.input, job.output, result.bytes, result.numberConstants);
        return std::nullopt;
    } catch (const Error& error) {
        return ErrorLineFor(error, job.input, suggestAsk);
    } catch (const std::bad_alloc&) {
        return ErrorLine{job.input, "not enough memory to convert it"};
    }
}

} // namespace

int ConvertFiles(const Options& options, const Converter& convert, bool suggestAsk)
{
    Report report(options.quiet, StderrIsTerminal() && options.answers != AnswerMode::Ask);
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
            convertOne(options, convert, job, batch, bytesRead, suggestAsk);
        if (failure)
            report.Failed(*failure);
    }
    batch.Commit();
    report.Summary();
    return report.ExitStatus();
}
