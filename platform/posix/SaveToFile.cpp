#include "SaveToFile.h"

#include "Exception.h"
#include "NonBlocking.h"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Largest single write: keeps each call well within what every kernel takes.
constexpr std::size_t WriteChunk = std::size_t{1} << 30;

Exception cannotCreate(const std::string& path)
{
    return Exception("Cannot create file " + path);
}

Exception writeError()
{
    return Exception("Stream write error");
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
void writeInPlace(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const NoBrokenPipeSignal noSignal;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw cannotCreate(path);
    // Writes block again once open: a FIFO with a reader is drained by it.
    if (!ClearNonBlocking(fd)) {
        ::close(fd);
        throw cannotCreate(path);
    }
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        throw writeError();
}

// The new file beside the target, under a name no other file has; removed
// again unless committed.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target, mode_t mode)
    {
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = folder + "." + name + "." + std::to_string(random() % 1000000000u) + ".tmp";
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        created_ = fd_ >= 0;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (created_ && !committed_)
            ::unlink(path_.c_str());
    }

    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    [[nodiscard]] int Descriptor() const { return fd_; }

    // Closes the file and puts it in the target's place in one step.
    [[nodiscard]] bool CommitAs(const std::string& target)
    {
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        committed_ = closed && ::rename(path_.c_str(), target.c_str()) == 0;
        return committed_;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool committed_ = false;
};

// Makes the rename itself durable: syncs the folder that holds the target.
void syncFolderOf(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // best effort: the data itself is already on disk
        ::close(fd);
    }
}

void writeAtomically(const std::string& path, const struct stat* existing,
                     std::span<const std::uint8_t> bytes)
{
    // A replaced file keeps its permission bits; a new one gets the usual
    // 0666 less the umask.
    const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : 0666;
    TemporaryFile file(path, mode);
    if (!file.IsOpen())
        throw cannotCreate(path);
    if (existing != nullptr)
        (void)::fchmod(file.Descriptor(), mode); // the umask must not narrow it
    if (!writeAll(file.Descriptor(), bytes) || ::fsync(file.Descriptor()) != 0)
        throw writeError();
    if (!file.CommitAs(path))
        throw writeError();
    syncFolderOf(path);
}

// A symbolic link stays a link: the file it points to is the one replaced.
std::string resolveLink(const std::string& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

} // namespace

void SaveBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw cannotCreate(path);
        if (!S_ISREG(info.st_mode)) {
            writeInPlace(path, bytes);
            return;
        }
        // A file the user may not write is not replaced behind its back,
        // even where the folder would allow the rename.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            throw cannotCreate(path);
        try {
            writeAtomically(resolveLink(path), &info, bytes);
        } catch (const Exception& error) {
            // Name the file the user chose, not the link's target.
            if (std::string(error.what()).rfind("Cannot create file ", 0) == 0)
                throw cannotCreate(path);
            throw;
        }
        return;
    }
    writeAtomically(path, nullptr, bytes);
}
