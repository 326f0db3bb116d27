#include "ConvertFiles.h"

#include "ChunkError.h"
#include "Console.h"
#include "Exception.h"
#include "HexOffset.h"
#include "Jobs.h"
#include "PlanFile.h"
#include "Paths.h"
#include "ReadWholeFile.h"
#include "Report.h"
#include "SaveOutput.h"

#include <filesystem>
#include <new>
#include <set>

namespace {

// Converts one file; returns the reason it failed, or an empty string.
std::string convertOne(const Options& options, const Converter& convert, const Job& job,
                       std::size_t& constants, std::uint64_t& bytesRead, bool suggestAsk)
{
    try {
        if (!options.inPlace && SameFile(job.input, job.output))
            return "the output " + job.output + " is this input; give --in-place to replace it";
        ByteBuffer input = ReadWholeFile(job.input);
        bytesRead += input.size();
        const ConvertedChunk result = convert(std::move(input), job.input);
        SaveOutput(job.output, result.bytes);
        constants = result.numberConstants;
        return {};
    } catch (const ChunkError& error) {
        return "offset " + HexOffset(error.Offset()) + ": " + error.Reason() +
               (suggestAsk ? " (try --answers ask)" : "");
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
    Report report(options.quiet, StderrIsTerminal() && options.answers != AnswerMode::Ask);
    const std::vector<Job> jobs = CollectJobs(options, report);
    std::set<std::string> outputs;
    std::uint64_t bytesRead = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        report.Progress(i, jobs.size(), bytesRead, job.input);
        const std::string key = Utf8FromPath(PathFromUtf8(job.output).lexically_normal());
        if (!outputs.insert(key).second) {
            report.Failed(job.input, "its output " + job.output +
                                         " is also the output of an earlier input of this run");
            continue;
        }
        std::size_t constants = 0;
        const std::string failure =
            convertOne(options, convert, job, constants, bytesRead, suggestAsk);
        if (failure.empty())
            report.Converted(constants);
        else
            report.Failed(job.input, failure);
    }
    report.Summary();
    return report.ExitStatus();
}
