#pragma once

#include "ByteBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// The whole content of the regular file `path` (UTF-8), read to its end.
// Anything else (missing, a folder, a pipe or device, no permission, held open
// for writing elsewhere where the system tells, a read error) throws Error
// "Cannot open file <path>"; a file too large for memory throws Error
// "Not enough memory to open file <path> (<size> bytes)"; Message() is that
// text, Reason() the system's own words. Never blocks on a pipe. The bytes are
// in HugePageMemory, and so is an image made from them.
[[nodiscard]] ByteBuffer ReadWholeFile(const std::string& path);

// The same; `sized` is told the file's size once it is open, before anything
// is read or allocated, and may throw to read nothing.
[[nodiscard]] ByteBuffer ReadWholeFile(const std::string& path, const std::function<void(std::uint64_t)>& sized);

namespace file_system {
class Input;
}
class PartsRead;

// A file read as ReadWholeFile reads it, whose start can be used while the
// rest is still coming in: for a large input converted as it is read.
//
//   std::unique_ptr<WholeFileRead> read = WholeFileRead::Begin(path);
//   std::span<const std::uint8_t> bytes = read->Bytes(); // not all in yet
//   read->Wait(count);                                   // the first count are
//   read->Done();                                        // all are, unchanged
class WholeFileRead {
public:
    // Opens `path` and begins reading it; throws as ReadWholeFile does.
    [[nodiscard]] static std::unique_ptr<WholeFileRead> Begin(const std::string& path);

    WholeFileRead(std::string path, std::unique_ptr<file_system::Input> file);
    WholeFileRead(const WholeFileRead&) = delete;
    WholeFileRead& operator=(const WholeFileRead&) = delete;
    ~WholeFileRead();

    // Where the file's bytes go, as many as it had when opened.
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const noexcept;

    // Waits until the first `count` bytes (at most Bytes().size()) are in,
    // and returns how many are, at least `count`. Throws Error "Cannot open
    // file <path>" for a read error, "File <path> changed while it was read"
    // when it ends before them.
    std::size_t Wait(std::size_t count);

    // Waits for the rest; throws as Wait does, and the change too when the
    // file has grown since it was opened.
    void Done();

    // Waits for the rest and gives the bytes, as ReadWholeFile would have
    // read them (to the file's end as it is now); throws "Cannot open file
    // <path>" for a read error.
    [[nodiscard]] ByteBuffer Whole();

private:
    // Waits for every block once; throws "Cannot open file <path>" for a read error.
    void finish();

    std::string path_;
    std::unique_ptr<file_system::Input> file_;
    ByteBuffer bytes_;
    std::unique_ptr<PartsRead> read_;
    std::size_t size_ = 0;
    bool finished_ = false;
};
