#include "SaveOutput.h"

#include "Error.h"
#include "Paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

void createFolderOf(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Error(ErrorKind::File, "Cannot create folder " + PathText(folder), error.message());
}

} // namespace

OutputBatch::OutputBatch(Report& report, std::size_t maxFiles, std::uint64_t maxBytes)
    : report_(report), maxFiles_(std::max<std::size_t>(1, std::min(maxFiles, file_system::OpenFilesAllowed() / 2))),
      maxBytes_(maxBytes)
{
}

void OutputBatch::Add(const std::filesystem::path& input, const std::filesystem::path& output,
                      std::span<const std::uint8_t> bytes, const FileOutcome& outcome)
{
    createFolderOf(output);
    bool pending = false;
    try {
        WithRoom([&] {
            const std::size_t before = batch_.Size();
            batch_.Add(PathText(output), bytes);
            pending = batch_.Size() > before;
        });
    } catch (Error& error) {
        // Told under the output's name, with the system's reason.
        error.InFile(output);
        throw;
    }
    if (!pending) {
        // A device or pipe, written in place: nothing left to commit.
        report_.Converted(outcome);
        return;
    }
    added_.push_back({input, outcome});
    bytes_ += bytes.size();
    if (added_.size() >= maxFiles_ || bytes_ >= maxBytes_)
        Commit();
}

void OutputBatch::Commit()
{
    std::vector<bool> failed(added_.size(), false);
    batch_.CommitEach([&](std::size_t index, const Error& error) {
        failed[index] = true;
        report_.Failed(added_[index].input, error.Describe());
    });
    for (std::size_t i = 0; i < added_.size(); ++i)
        if (!failed[i])
            report_.Converted(added_[i].outcome);
    added_.clear();
    bytes_ = 0;
}
