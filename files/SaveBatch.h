#pragma once

#include "Error.h"
#include "FlushPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace file_system {
class Temporary;
}

// Saves many files as SaveBytesToFile saves one (a good file is never
// replaced by a partial one), but flushes them to disk together: only these
// files, never another program's unwritten data, on a pool of threads that
// the batch starts once and keeps (on Linux many at once, so that the file
// system commits them in one go; one by one on Windows). Files may be
// written aside on other threads meanwhile (WriteAside).
//
//   SaveBatch batch;
//   batch.Add(first, bytes); batch.Add(second, other);
//   batch.CommitEach(failed);
//
// Until CommitEach every target keeps its old bytes; a batch destroyed before
// it removes its temporary files. A device or pipe is written in place by Add.
// The errors are Error (files/FileMessages.h): Message() is the program's
// text, Reason() the system's.
class SaveBatch {
public:
    class Written;

    SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
    ~SaveBatch();

    // Writes `bytes` to a temporary file beside `path` (UTF-8), not flushed
    // yet. Throws Error "Cannot create file <path>" or "Stream write
    // error in file <path>"; the files added before stay in the batch. Each
    // temporary holds a descriptor until CommitEach: keep batches well within
    // OpenFilesAllowed (Descriptors.h). When the descriptors run out it
    // throws NoDescriptorsLeft, and a commit frees them for another try.
    void Add(const std::string& path, std::span<const std::uint8_t> bytes);

    // What Add does up to the batch, on any thread at once (another than
    // the one that calls Add, Commit and destroys the batch may call it):
    // the file written, not flushed yet. Null where that thread must do
    // it with Add: a device or pipe, a folder where the temporary needs a
    // name (a stop's cleanup must know it), or one that could not be made
    // this way. Throws as Add does.
    [[nodiscard]] std::unique_ptr<Written> WriteAside(const std::string& path,
                                                      std::span<const std::uint8_t> bytes);

    // Takes a file from WriteAside into the batch, after those added before.
    void Add(std::unique_ptr<Written> file);

    // Puts every file added on disk, flushed, then each in its target's place
    // in the order added, and leaves the batch empty. A file that cannot be
    // flushed or put in place does not hold back the others: `failed` is told
    // its index (in the order added) and the error, "Stream write error in
    // file <path>" (with the reason its own flush got) or "Cannot create
    // file <path>"; it keeps its old bytes, and every other file is put in
    // place. A failed flush is not tried again.
    // Each folder that took a file has its new entries flushed once, after
    // the last of its files has its name.
    void CommitEach(const std::function<void(std::size_t index, const Error& error)>& failed);

    // The number of files added and not yet committed.
    [[nodiscard]] std::size_t Size() const { return files_.size(); }

private:
    FlushPool flushes_;
    std::vector<std::unique_ptr<Written>> files_; // dropped before the pool ends
};

// A file written beside its target, not yet in place. Dropped, it waits
// for a flush under way and removes its temporary.
class SaveBatch::Written {
public:
    Written(std::string path, std::unique_ptr<file_system::Temporary> file);
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;
    ~Written();

private:
    friend class SaveBatch;
    struct Flush; // how far its flush has come, shared with the thread doing it

    // Its bytes written out before the flush; a failure settles the flush
    // as failed, with its reason.
    void writeOut();
    void beginFlush(FlushPool& pool);
    // The flush's failure, once it is done; run here if no thread has begun it.
    std::optional<Error> flushed();

    std::string path_;
    std::unique_ptr<file_system::Temporary> file_;
    std::shared_ptr<Flush> state_;
};
