/*
 * Gathers converted files into a batch and tells the report that one is converted only once its
 * bytes are where they belong. A file comes in whole through one Add, or is written by WriteAside
 * first and handed to the other; both keep the same tally, and the bound reached first calls
 * Commit. added_ lists the files pending in batch_ in the same order, so an index from CommitEach
 * names the right entry, and the two must grow and empty together.
 */
#include "SaveOutput.h"

#include "Error.h"
#include "Paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

void createFolder(const std::filesystem::path& folder)
{
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw Error(ErrorKind::File, "Cannot create folder " + PathText(folder), error.message());
}

} // namespace

std::size_t OutputBatch::FilesAllowed()
{
    // At least one, so that a limit of 1, halved to 0, still lets a batch hold a file.
    return std::max<std::size_t>(1, file_system::OpenFilesAllowed() / 2);
}

OutputBatch::OutputBatch(Report& report, std::size_t maxFiles, std::uint64_t maxBytes)
    : report_(report), maxFiles_(std::max<std::size_t>(1, std::min(maxFiles, FilesAllowed()))),
      maxBytes_(maxBytes)
{
}

void OutputBatch::HoldRoomFor(std::size_t held)
{
    const std::size_t allowed = FilesAllowed();
    // The test comes before the subtraction, which is unsigned and would wrap: 128 allowed with 28
    // held gives 100, with 200 held gives 1. The bound only goes down, so a later call with a
    // smaller `held` does not raise it again.
    maxFiles_ = std::max<std::size_t>(1, std::min(maxFiles_, allowed > held ? allowed - held : 1));
}

std::unique_ptr<SaveBatch::Written> OutputBatch::WriteAside(const std::filesystem::path& output,
                                                            std::span<const std::uint8_t> bytes,
                                                            std::filesystem::path& lastFolder)
{
    // As in Add: a folder gone since the file before is made again.
    std::filesystem::path folder = output.parent_path();
    const bool known = !folder.empty() && folder == lastFolder;
    std::unique_ptr<SaveBatch::Written> written;
    if (!known)
        createFolder(folder);
    try {
        try {
            written = batch_.WriteAside(PathText(output), bytes);
        } catch (const NoDescriptorsLeft&) {
            // Passed on ahead of the handler for Error, so that a want of descriptors is not taken
            // for a missing folder and tried again here.
            throw;
        } catch (const Error&) {
            std::error_code error;
            if (!known || std::filesystem::is_directory(folder, error))
                throw;
            // Forgotten first: if making the folder throws, the next file does not take it for
            // made.
            lastFolder.clear();
            createFolder(folder);
            written = batch_.WriteAside(PathText(output), bytes);
        }
    } catch (Error& error) {
        error.InFile(output);
        throw;
    }
    lastFolder = std::move(folder);
    return written;
}

void OutputBatch::Add(const std::filesystem::path& input, std::unique_ptr<SaveBatch::Written> file,
                      std::uint64_t size, const FileOutcome& outcome)
{
    batch_.Add(std::move(file));
    added_.push_back({input, outcome});
    bytes_ += size;
    if (added_.size() >= maxFiles_ || bytes_ >= maxBytes_)
        Commit();
}

void OutputBatch::Add(const std::filesystem::path& input, const std::filesystem::path& output,
                      std::span<const std::uint8_t> bytes, const FileOutcome& outcome)
{
    // The folder of the file before is not created again (the files of a
    // folder come one after another); should it be gone since, the failure
    // finds it missing, creates it and tries once more.
    std::filesystem::path folder = output.parent_path();
    const bool known = !folder.empty() && folder == lastFolder_;
    if (!known)
        createFolder(folder);
    bool pending = false;
    const auto add = [&] {
        WithRoom([&] {
            // Counted inside the call that WithRoom may repeat: after its Commit the batch is
            // empty, and a count of 5 from before would make the one new file look not pending.
            const std::size_t before = batch_.Size();
            batch_.Add(PathText(output), bytes);
            pending = batch_.Size() > before;
        });
    };
    try {
        try {
            add();
        } catch (const Error&) {
            std::error_code error;
            if (!known || std::filesystem::is_directory(folder, error))
                throw;
            lastFolder_.clear();
            createFolder(folder);
            add();
        }
    } catch (Error& error) {
        // Told under the output's name, with the system's reason.
        error.InFile(output);
        throw;
    }
    lastFolder_ = std::move(folder);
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
    // CommitEach names only the failures, so an entry left unmarked went in place; those are told
    // afterwards, in the order added.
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
