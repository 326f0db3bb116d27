#include "Jobs.h"

#include "ConvertChunk.h"
#include "ConvertTogether.h"
#include "Descriptors.h"
#include "Error.h"
#include "ErrorLine.h"
#include "FolderWalk.h"
#include "LayoutConversion.h"
#include "Paths.h"
#include "ReadInput.h"
#include "StopCleanup.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Where the result of `input` goes.
fs::path outputFor(const Options& options, const fs::path& input, const fs::path& relative)
{
    if (options.outputFile)
        return *options.outputFile;
    if (options.outputFolder)
        return *options.outputFolder / relative;
    return input; // --in-place
}

// True when `error`, from examining a name, means there is no file behind it
// (removed since it was listed, a link to nothing or to itself).
bool noFileThere(const std::error_code& error)
{
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::too_many_symbolic_link_levels;
}

// What a file found below a folder is, looked at before anything is told.
struct Looked {
    std::error_code statusError; // examining the name failed (not for want of a file)
    bool regular = false;
    ChunkKind kind = ChunkKind::NotAChunk;
    std::optional<ErrorLine> readFailure;
    bool ranOut = false; // no descriptor for it then: looked at again alone
};

Looked look(const fs::path& file)
{
    Looked looked;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error && !noFileThere(error)) {
        looked.statusError = error;
        return looked;
    }
    looked.regular = fs::is_regular_file(status);
    if (!looked.regular)
        return looked;
    try {
        looked.kind = ClassifyChunk(ReadSignature(file));
    } catch (const NoDescriptorsLeft& readError) {
        looked.ranOut = true;
        looked.readFailure = ErrorLineFor(readError, file);
    } catch (const Error& readError) {
        looked.readFailure = ErrorLineFor(readError, file);
    }
    return looked;
}

// Adds the file `file` found below `folder` to `jobs` when it is a Lua chunk;
// otherwise tells why not.
void tellOf(const Options& options, const fs::path& folder, const fs::path& file, const Looked& looked,
            std::vector<Job>& jobs, Report& report)
{
    if (looked.statusError)
        report.Failed(file, looked.statusError.message());
    else if (!looked.regular)
        report.Skipped(file, "not a regular file");
    else if (looked.readFailure)
        report.Failed(*looked.readFailure);
    else if (looked.kind == ChunkKind::LuaJit)
        report.Skipped(file, LuaJitText);
    else if (looked.kind != ChunkKind::Lua)
        report.Skipped(file, "not a Lua chunk");
    else
        jobs.push_back({file, outputFor(options, file, file.lexically_relative(folder))});
}

// Each of `found`'s files looked at, several at once in a large folder;
// in `found`'s order.
std::vector<Looked> lookAtAll(const std::vector<Found>& found)
{
    std::vector<Looked> looked(found.size());
    std::atomic<std::size_t> next {0};
    std::mutex guard;
    std::exception_ptr thrown;
    const auto work = [&] {
        try {
            for (std::size_t i = next.fetch_add(1); i < found.size(); i = next.fetch_add(1))
                if (found[i].what == Found::What::File)
                    looked[i] = look(found[i].path);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(guard);
            thrown = std::current_exception();
            next = found.size();
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t threads = found.size() >= 64 ? ListersFor(found.size()) : 1;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.push_back(file_system::StartWithoutStops(work));
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return looked;
}

void collectFolder(const Options& options, const fs::path& folder, std::vector<Job>& jobs,
                   Report& report)
{
    // The output folder inside an input folder is not an input.
    std::vector<Found> found = WalkFolder(folder, options.outputFolder);
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return PathBefore(a.path, b.path); });
    const std::vector<Looked> looked = lookAtAll(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Found& name = found[i];
        switch (name.what) {
        case Found::What::UnreadableFolder:
            report.Failed(name.path, "cannot read the folder: " + name.reason);
            break;
        case Found::What::LinkToFolder:
            report.Skipped(name.path, "a link to a folder, not followed");
            break;
        case Found::What::File:
            // One that found no descriptor among others is looked at again alone.
            tellOf(options, folder, name.path, looked[i].ranOut ? look(name.path) : looked[i], jobs, report);
            break;
        }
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
