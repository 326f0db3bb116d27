// The batched save, over the same file system as the single one.
#include "SaveBatch.h"

#include "Descriptors.h"
#include "FileMessages.h"
#include "FileSystem.h"
#include "WriteAll.h"

#include <optional>

SaveBatch::SaveBatch() = default;
SaveBatch::~SaveBatch() = default; // each temporary file removes itself

namespace {

// "Cannot create file <path>"; NoDescriptorsLeft when the descriptors ran out.
[[noreturn]] void cannotCreate(const std::string& path)
{
    const bool ranOut = file_system::DescriptorsRanOut();
    const Error error = CannotCreateFile(path);
    if (ranOut)
        throw NoDescriptorsLeft(error);
    throw error;
}

} // namespace

void SaveBatch::Add(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<file_system::Target> target = file_system::FindTarget(path);
    switch (target->What()) {
    case file_system::Target::Kind::Refused: throw CannotCreateFile(path);
    case file_system::Target::Kind::InPlace: {
        // Nothing to replace or flush: written now.
        const std::unique_ptr<file_system::Output> file = target->OpenInPlace();
        if (!file)
            cannotCreate(path);
        const bool written = file_system::WriteAll(*file, bytes);
        if (!file->Close() || !written)
            throw StreamWriteErrorIn(path);
        return;
    }
    case file_system::Target::Kind::Replace: break;
    }
    std::unique_ptr<file_system::Temporary> file = target->CreateTemporary();
    if (!file)
        cannotCreate(path);
    // A temporary keeps its descriptor until it is put in place (on Linux:
    // unnamed, or locked as live), so callers bound their batches.
    if (!file_system::WriteAll(*file, bytes) || !file->Close())
        throw StreamWriteErrorIn(path);
    files_.push_back({path, std::move(file)});
}

void SaveBatch::CommitEach(const std::function<void(std::size_t, const Error&)>& failed)
{
    std::vector<Pending> files = std::move(files_);
    files_.clear();
    std::vector<file_system::Temporary*> temporaries;
    temporaries.reserve(files.size());
    for (const Pending& pending : files)
        temporaries.push_back(pending.file.get());
    // Only this batch's files are flushed, together; each failure is told
    // with the reason its own flush got, taken on the thread that tried.
    std::vector<std::optional<Error>> notFlushed(files.size());
    file_system::FlushAll(temporaries, [&](std::size_t i) { notFlushed[i] = StreamWriteErrorIn(files[i].path); });
    std::vector<file_system::Temporary*> replaced;
    replaced.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (notFlushed[i]) {
            failed(i, *notFlushed[i]);
            continue;
        }
        switch (files[i].file->Replace(false)) {
        case file_system::Temporary::Replaced::Done: replaced.push_back(files[i].file.get()); break;
        case file_system::Temporary::Replaced::Refused: failed(i, CannotCreateFile(files[i].path)); break;
        case file_system::Temporary::Replaced::Failed: failed(i, StreamWriteErrorIn(files[i].path)); break;
        }
    }
    // Each folder's new entries on disk once, not one flush per file, the
    // folders together.
    file_system::FlushFolders(replaced);
}
