#pragma once

// What the POSIX file operations write with (FileSystem.cpp): a device or
// FIFO written in place, and a write that EINTR does not end.

#include "FileSystem.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace file_system {

// Writes from the start of `bytes`: the count written, or -1 (errno set).
[[nodiscard]] std::ptrdiff_t WriteSome(int fd, std::span<const std::uint8_t> bytes);

// Keeps SIGPIPE from ending the program while a FIFO is written: its reader
// may go away mid-write, which must come back as EPIPE. A SIGPIPE that the
// writes raise is taken back before the thread's signal mask is restored.
class NoBrokenPipeSignal {
public:
    NoBrokenPipeSignal();
    NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
    NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;
    ~NoBrokenPipeSignal();

private:
    sigset_t pipe_ {};
    sigset_t old_ {};
    bool alreadyPending_ = false;
    bool blocked_ = false;
};

// A device or FIFO, opened without blocking; SIGPIPE is held off while it is open.
class InPlaceFile : public Output {
public:
    explicit InPlaceFile(const std::string& path);
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;
    ~InPlaceFile() override { (void)Close(); }

    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) override { return WriteSome(fd_, bytes); }
    bool Close() override;

private:
    NoBrokenPipeSignal noSignal_; // before the descriptor, so that it outlives it
    int fd_;
};

} // namespace file_system
