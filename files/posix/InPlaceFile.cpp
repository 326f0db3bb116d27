/*
 * Writes to an existing device or FIFO, blocking SIGPIPE on the constructing thread before the
 * open and restoring its mask after the close, so one thread must do it all.
 */
#include "InPlaceFile.h"

#include "NonBlocking.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace file_system {

std::ptrdiff_t WriteSome(int fd, std::span<const std::uint8_t> bytes)
{
    for (;;) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote >= 0 || errno != EINTR)
            return wrote;
    }
}

NoBrokenPipeSignal::NoBrokenPipeSignal()
{
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    // A SIGPIPE pending before this object existed is not ours, so the destructor leaves it
    // pending.
    alreadyPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
}

NoBrokenPipeSignal::~NoBrokenPipeSignal()
{
    if (!blocked_)
        return;
    sigset_t pending;
    sigemptyset(&pending);
    if (!alreadyPending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        // A zero timeout takes the signal without waiting; left pending, it would be delivered
        // once the mask is restored.
        const timespec now {};
        while (::sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

InPlaceFile::InPlaceFile(const std::string& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
{
    // Writes block again once open: a FIFO with a reader is drained by it.
    if (fd_ >= 0 && !ClearNonBlocking(fd_)) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool InPlaceFile::Close()
{
    if (fd_ < 0)
        return true;
    const bool closed = ::close(fd_) == 0;
    // Forgotten even when close fails: a second Close returns true and cannot close a reused
    // descriptor.
    fd_ = -1;
    return closed;
}

} // namespace file_system
