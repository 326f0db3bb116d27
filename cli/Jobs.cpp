#include "Jobs.h"

#include "ConvertChunk.h"
#include "LayoutConversion.h"
#include "Paths.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// What the file's first bytes say it is, after a first line starting with
// '#' (read past, however long, and not kept).
ChunkKind kindOf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> head;
    if (file.peek() == '#') {
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        head = {'#', '\n'};
    }
    std::array<char, 4> signature{};
    file.read(signature.data(), signature.size());
    head.insert(head.end(), signature.begin(), signature.begin() + file.gcount());
    return ClassifyChunk(head);
}

// Where the result of `input` goes.
fs::path outputFor(const Options& options, const fs::path& input, const fs::path& relative)
{
    if (options.outputFile)
        return *options.outputFile;
    if (options.outputFolder)
        return *options.outputFolder / relative;
    return input; // --in-place
}

void collectFolder(const Options& options, const fs::path& folder, std::vector<Job>& jobs,
                   Report& report)
{
    std::error_code error;
    std::vector<fs::path> files;
    fs::recursive_directory_iterator entry(folder, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        if (entry->is_directory(error)) {
            // The output folder inside an input folder is not an input.
            if (options.outputFolder && SameFile(entry->path(), *options.outputFolder))
                entry.disable_recursion_pending();
            continue;
        }
        files.push_back(entry->path());
    }
    if (error) {
        report.Failed(folder, "cannot read the folder: " + error.message());
        return;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::error_code kindError;
        if (!fs::is_regular_file(file, kindError))
            report.Skipped(file, "not a regular file");
        else if (const ChunkKind kind = kindOf(file); kind == ChunkKind::LuaJit)
            report.Skipped(file, LuaJitText);
        else if (kind != ChunkKind::Lua)
            report.Skipped(file, "not a Lua chunk");
        else
            jobs.push_back({file, outputFor(options, file, file.lexically_relative(folder))});
    }
}

} // namespace

std::vector<Job> CollectJobs(const Options& options, Report& report)
{
    std::vector<Job> jobs;
    for (const fs::path& input : options.inputs) {
        std::error_code error;
        if (fs::is_directory(input, error)) {
            if (options.outputFile)
                report.Failed(input, "is a folder; use -d OUTDIR for folders");
            else
                collectFolder(options, input, jobs, report);
        } else {
            jobs.push_back({input, outputFor(options, input, input.filename())});
        }
    }
    return jobs;
}
