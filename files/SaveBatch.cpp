// The batched save, over the same file system as the single one.
#include "SaveBatch.h"

#include "Descriptors.h"
#include "FileMessages.h"
#include "FileSystem.h"
#include "WriteAll.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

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

// The folders' flushes of one commit, under way on the pool; waited for
// when it goes.
class FolderFlushes {
public:
    explicit FolderFlushes(FlushPool& pool) : pool_(pool) {}
    FolderFlushes(const FolderFlushes&) = delete;
    FolderFlushes& operator=(const FolderFlushes&) = delete;
    ~FolderFlushes()
    {
        std::unique_lock<std::mutex> lock(guard_);
        done_.wait(lock, [&] { return left_ == 0; });
    }

    // Flushes the folder of `file`, which outlives this.
    void Begin(file_system::Temporary& file)
    {
        {
            const std::lock_guard<std::mutex> lock(guard_);
            ++left_;
        }
        try {
            pool_.Submit([this, &file] {
                // Best effort, as a folder's flush always is (its files'
                // bytes are on disk); nothing may leave a pool's thread.
                try {
                    file.FlushFolder();
                } catch (...) {
                }
                finished();
            });
        } catch (...) {
            finished(); // never queued
            throw;
        }
    }

private:
    void finished()
    {
        const std::lock_guard<std::mutex> lock(guard_);
        if (--left_ == 0)
            done_.notify_all();
    }

    FlushPool& pool_;
    std::mutex guard_;
    std::condition_variable done_;
    std::size_t left_ = 0;
};

// Writes `bytes` to the new temporary `file` of `path`, closes it and begins
// its writeback, so that the file system's work for it (the blocks found for
// its bytes) is done on this thread, not the commit's.
void writeTemporary(file_system::Temporary& file, std::span<const std::uint8_t> bytes, const std::string& path)
{
    if (!file_system::WriteAll(file, bytes) || !file.Close())
        throw StreamWriteErrorIn(path);
    file.StartWriteback(0, 0);
}

} // namespace

struct SaveBatch::Written::Flush {
    enum class Step { Queued, Running, Done, Dropped };
    std::mutex guard;
    std::condition_variable done;
    Step step = Step::Queued;
    std::optional<Error> failure; // with the reason its own flush got

    // Claims the flush for the caller; false when someone else has.
    bool claim()
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (step != Step::Queued)
            return false;
        step = Step::Running;
        return true;
    }
    void flush(file_system::Temporary& file, const std::string& path)
    {
        std::optional<Error> failed;
        if (!file.Flush())
            failed = StreamWriteErrorIn(path); // the reason, taken on this thread
        settle(std::move(failed));
    }
    void settle(std::optional<Error> failed)
    {
        const std::lock_guard<std::mutex> lock(guard);
        failure = std::move(failed);
        step = Step::Done;
        done.notify_all();
    }
};

SaveBatch::Written::Written(std::string path, std::unique_ptr<file_system::Temporary> file)
    : path_(std::move(path)), file_(std::move(file)), state_(std::make_shared<Flush>())
{
}

SaveBatch::Written::~Written()
{
    // Not flushed once dropped; one under way is waited for, as it uses the file.
    std::unique_lock<std::mutex> lock(state_->guard);
    if (state_->step == Flush::Step::Queued)
        state_->step = Flush::Step::Dropped;
    else
        state_->done.wait(lock, [&] { return state_->step == Flush::Step::Done; });
}

void SaveBatch::Written::writeOut()
{
    if (file_->WriteOut())
        return;
    Error failed = StreamWriteErrorIn(path_); // the reason, taken now
    if (state_->claim())
        state_->settle(std::move(failed)); // not flushed: it would not be told again
}

void SaveBatch::Written::beginFlush(FlushPool& pool)
{
    pool.Submit([state = state_, file = file_.get(), path = path_] {
        if (state->claim())
            state->flush(*file, path);
    });
}

std::optional<Error> SaveBatch::Written::flushed()
{
    if (state_->claim())
        state_->flush(*file_, path_);
    std::unique_lock<std::mutex> lock(state_->guard);
    state_->done.wait(lock, [&] { return state_->step == Flush::Step::Done; });
    return state_->failure;
}

SaveBatch::SaveBatch() : flushes_(FlushThreadsAllowed()) {}
SaveBatch::~SaveBatch() = default; // each temporary file removes itself

std::unique_ptr<SaveBatch::Written> SaveBatch::WriteAside(const std::string& path,
                                                          std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<file_system::Target> target = file_system::FindTarget(path);
    switch (target->What()) {
    case file_system::Target::Kind::Refused: throw CannotCreateFile(path);
    case file_system::Target::Kind::InPlace: return nullptr;
    case file_system::Target::Kind::Replace: break;
    }
    std::unique_ptr<file_system::Temporary> file = target->CreateUnlisted();
    if (!file) {
        if (file_system::DescriptorsRanOut())
            cannotCreate(path);
        return nullptr;
    }
    // A temporary keeps its descriptor until it is put in place (on Linux:
    // unnamed, or locked as live), so callers bound their batches.
    writeTemporary(*file, bytes, path);
    return std::make_unique<Written>(path, std::move(file));
}

void SaveBatch::Add(std::unique_ptr<Written> file)
{
    files_.push_back(std::move(file));
    // A flush thread per file of the batch, up to the pool's bound, ready by
    // the commit and started meanwhile by the pool itself.
    flushes_.Prepare(files_.size());
}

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
    writeTemporary(*file, bytes, path);
    files_.push_back(std::make_unique<Written>(path, std::move(file)));
    flushes_.Prepare(files_.size());
}

void SaveBatch::CommitEach(const std::function<void(std::size_t, const Error&)>& failed)
{
    std::vector<std::unique_ptr<Written>> files = std::move(files_);
    files_.clear();
    // Every file's bytes written out first (their writeback begun as each
    // was written, and here for a file whose was not): the flushes
    // after it have only the files' sizes and the disk's cache left to put,
    // which a file system then commits together (docs/performance.md).
    for (const std::unique_ptr<Written>& file : files)
        file->file_->StartWriteback(0, 0);
    for (const std::unique_ptr<Written>& file : files)
        file->writeOut();
    // Then the batch's flushes, begun at once on the pool's threads. Each
    // file waits for its own, and a failure is told with the reason that
    // flush got; then it takes its target's name, in the order added.
    for (const std::unique_ptr<Written>& file : files)
        file->beginFlush(flushes_);
    // Each folder's new entries go on disk once, begun as soon as the last
    // of the batch's files for it has its name, while the files after it
    // still wait for their own flushes (a package tree has a folder a file).
    std::vector<std::string> folderOf(files.size());
    std::unordered_map<std::string, std::size_t> lastInto;
    for (std::size_t i = 0; i < files.size(); ++i) {
        folderOf[i] = files[i]->file_->FolderToFlush();
        if (!folderOf[i].empty())
            lastInto[folderOf[i]] = i;
    }
    std::unordered_set<std::string> named; // folders that took a file
    FolderFlushes folders(flushes_);
    for (std::size_t i = 0; i < files.size(); ++i) {
        file_system::Temporary& file = *files[i]->file_;
        if (const std::optional<Error> notFlushed = files[i]->flushed()) {
            failed(i, *notFlushed);
        } else {
            switch (file.Replace(false)) {
            case file_system::Temporary::Replaced::Done: named.insert(folderOf[i]); break;
            case file_system::Temporary::Replaced::Refused: failed(i, CannotCreateFile(files[i]->path_)); break;
            case file_system::Temporary::Replaced::Failed: failed(i, StreamWriteErrorIn(files[i]->path_)); break;
            }
        }
        if (!folderOf[i].empty() && lastInto[folderOf[i]] == i && named.count(folderOf[i]) != 0)
            folders.Begin(file);
    }
    // `folders` waits for the flushes begun before the files go.
}
