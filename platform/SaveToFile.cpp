#include "SaveToFile.h"

#include "Exception.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Largest single write: keeps each call well within what every kernel takes.
constexpr std::size_t WriteChunk = std::size_t{1} << 30;

Exception cannotCreate(const QString& path)
{
    return Exception(QStringLiteral("Cannot create file %1").arg(path));
}

Exception writeError()
{
    return Exception(QStringLiteral("Stream write error"));
}

// Writes every byte to `fd`; false when a write fails or makes no progress.
bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), std::min(bytes.size(), WriteChunk));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes = bytes.subspan(std::size_t(wrote));
    }
    return true;
}

// Keeps SIGPIPE from ending the program while a FIFO is written: its reader
// may go away mid-write, which must come back as EPIPE. A SIGPIPE that the
// writes raise is taken back before the thread's signal mask is restored.
class NoBrokenPipeSignal {
public:
    NoBrokenPipeSignal()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        alreadyPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        blocked_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    }
    NoBrokenPipeSignal(const NoBrokenPipeSignal&) = delete;
    NoBrokenPipeSignal& operator=(const NoBrokenPipeSignal&) = delete;
    ~NoBrokenPipeSignal()
    {
        if (!blocked_)
            return;
        sigset_t pending;
        sigemptyset(&pending);
        if (!alreadyPending_ && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now {};
            while (::sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_ {};
    sigset_t old_ {};
    bool alreadyPending_ = false;
    bool blocked_ = false;
};

// A device or FIFO is not replaced by a regular file: it is written in place.
void writeInPlace(const QString& path, std::span<const std::uint8_t> bytes)
{
    const NoBrokenPipeSignal noSignal;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw cannotCreate(path);
    // Writes may block again once open: a FIFO with a reader is drained by it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        throw writeError();
}

void writeAtomically(const QString& path, std::span<const std::uint8_t> bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw cannotCreate(path);
    // Unbuffered, so that every byte reaches the descriptor here and each
    // write's count is checked; synced, so that the rename publishes data.
    if (!writeAll(file.handle(), bytes) || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        throw writeError();
    }
    if (!file.commit())
        throw writeError();
}

} // namespace

void SaveBytesToFile(const QString& path, std::span<const std::uint8_t> bytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode))
            throw cannotCreate(path);
        writeInPlace(path, bytes);
        return;
    }
    writeAtomically(path, bytes);
}
