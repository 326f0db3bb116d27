#pragma once

#include "Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace file_system {
class Temporary;
}

// Saves many files as SaveBytesToFile saves one (a good file is never
// replaced by a partial one), but flushes them to disk together: only these
// files, never another program's unwritten data; on Linux from several
// threads at once so that the file system commits them in one go, one by one
// on Windows.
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
    SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
    ~SaveBatch();

    // Writes `bytes` to a temporary file beside `path` (UTF-8), not flushed
    // yet. Throws Error "Cannot create file <path>" or "Stream write error
    // in file <path>"; the files added before stay in the batch. Each
    // temporary holds a descriptor until CommitEach: keep batches well within
    // OpenFilesAllowed (Descriptors.h). When the descriptors run out it
    // throws NoDescriptorsLeft, and a commit frees them for another try.
    void Add(const std::string& path, std::span<const std::uint8_t> bytes);

    // Puts every file added on disk, flushed together, then each in its
    // target's place in the order added, and leaves the batch empty. A file
    // that cannot be flushed or put in place does not hold back the others:
    // `failed` is told its index (in the order added) and the error,
    // "Stream write error in file <path>" or "Cannot create file <path>"; it
    // keeps its old bytes, and every other file is put in place.
    void CommitEach(const std::function<void(std::size_t index, const Error& error)>& failed);

    // The number of files added and not yet committed.
    [[nodiscard]] std::size_t Size() const { return files_.size(); }

private:
    struct Pending {
        std::string path;
        std::unique_ptr<file_system::Temporary> file;
    };
    std::vector<Pending> files_;
};
