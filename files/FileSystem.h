#pragma once

// The file operations that saving and reading are made of. The sequences
// themselves (SaveToFile.cpp, SaveBatch.cpp, ReadWholeFile.cpp) are written
// once over this; posix/ and win32/ implement it. Paths are UTF-8 as the user
// gave them. A call that fails leaves the system's reason where SystemReason
// (SystemReason.h) finds it.

#include "ReadAll.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace file_system {

// The most one call writes: within what every system takes in one call
// (Win32 counts are 32-bit).
inline constexpr std::size_t MaxWrite = std::size_t{1} << 30;

// An open file that takes bytes.
class Output {
public:
    virtual ~Output() = default;
    // Writes from the start of `bytes` (never more than MaxWrite): the count
    // written, 0 or less on failure.
    [[nodiscard]] virtual std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) = 0;
    // Closes the file; false when closing reports an error. Closing twice is harmless.
    [[nodiscard]] virtual bool Close() = 0;
};

// A new file in the target's folder, under a short name of its own, that
// takes the target's place once whole. Destroyed before that, it is removed.
class Temporary : public Output {
public:
    // Every byte written is on disk, with what it takes to read them back
    // (not the times); a closed file is opened again for it.
    [[nodiscard]] virtual bool Flush() = 0;
    // Which file system holds it.
    [[nodiscard]] virtual std::uint64_t Volume() const = 0;
    // Starts putting the `length` bytes written from `offset` on disk (0:
    // all from `offset`), without waiting, so that a later Flush waits only
    // for what is left. Where the system has no such call, nothing.
    virtual void StartWriteback(std::uint64_t /*offset*/, std::uint64_t /*length*/) {}
    // Writes every byte written so far and waits until they are written, but
    // not the file's size nor the disk's cache: a Flush after it puts only
    // those. False when writing them failed: keep the failure, as the Flush
    // may not report it again. Where the system has no such call, nothing.
    [[nodiscard]] virtual bool WriteOut() { return true; }
    // Puts the bytes written so far on disk while more are still to come, on
    // a thread other than the writer's, so that the last Flush has only the
    // rest to wait for. False when that fails: keep the failure, as a later
    // Flush may not report it again. Where it gains nothing, nothing.
    [[nodiscard]] virtual bool FlushSoFar() { return true; }

    enum class Replaced {
        Done,
        Refused, // the target cannot give up its name (held open, access denied)
        Failed,  // the step itself failed
    };
    // Closes the file and puts it in the target's place in one step. With
    // `flushFolder`, the folder's new entry is on disk too; without, that is
    // left to FlushFolder, which one file of a folder does for them all.
    [[nodiscard]] virtual Replaced Replace(bool flushFolder) = 0;
    // The folder whose new entry Replace(false) leaves to FlushFolder, the
    // same text for every file of it; empty where the system puts the entry
    // on disk with the move itself.
    [[nodiscard]] virtual std::string FolderToFlush() const { return {}; }
    // Puts on disk the entries that Replace(false) made in FolderToFlush, this
    // file's and the others', as far as it can (their bytes are already there).
    virtual void FlushFolder() {}
};

// What a save finds at its path.
class Target {
public:
    enum class Kind {
        Replace, // a regular file or a new name (behind links, where they point)
        InPlace, // a device or a pipe: written as it is
        Refused, // a folder, a file the user may not write, a name no file can have
    };
    virtual ~Target() = default;
    [[nodiscard]] virtual Kind What() const = 0;
    // Opens an InPlace target; null when it cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<Output> OpenInPlace() const = 0;
    // Creates the temporary file of a Replace target, with what the replaced
    // file keeps; null when it cannot be created.
    [[nodiscard]] virtual std::unique_ptr<Temporary> CreateTemporary() const = 0;
    // The same, but only a temporary that a stop's cleanup need not know of,
    // which any thread may make (POSIX: an unnamed one; Windows: any); null
    // where the folder cannot have one, or it cannot be created.
    [[nodiscard]] virtual std::unique_ptr<Temporary> CreateUnlisted() const = 0;
};

[[nodiscard]] std::unique_ptr<Target> FindTarget(const std::string& path);

// Puts every byte written to each of `files` on disk, and nothing of any
// other file: all of them flushed together (on Linux from several threads
// at once, so that the file system commits them in one go). For each file that cannot be
// flushed, `failed(index)` is called on the thread that tried, at once, where
// SystemReason still tells why; calls for different files may run at the
// same time.
void FlushAll(std::span<Temporary* const> files, const std::function<void(std::size_t index)>& failed);

// A regular file open for reading, with the size it had when opened.
class Input : public ByteSource {
public:
    [[nodiscard]] virtual std::uint64_t Size() const = 0;
    // Up to `size` bytes from `offset` into `buffer`, wherever Read is: the
    // count read, 0 at the end, -1 on error. Calls may run at the same time.
    [[nodiscard]] virtual std::ptrdiff_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) = 0;
};

// The regular file at `path`, open for reading; null for anything else
// (missing, a folder, a device or pipe, no permission, held open for writing
// where the system tells). Never blocks on a pipe.
[[nodiscard]] std::unique_ptr<Input> OpenRegularFile(const std::string& path);

// What ReadWholeFile opens its file with: OpenRegularFile (OpenForReading.cpp).
[[nodiscard]] std::unique_ptr<Input> OpenForReading(const std::string& path);

} // namespace file_system
