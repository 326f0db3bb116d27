// The file operations of saving on POSIX systems: the targets, the temporary
// files and their flushes (reading: OpenRegularFile.cpp; devices and FIFOs:
// InPlaceFile.cpp).
#include "FileSystem.h"

#include "InPlaceFile.h"
#include "TemporaryName.h"
#include "TemporaryRegistry.h"
#include "Together.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace file_system {
namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Puts a file's bytes on disk, and its size, which reading them back needs;
// not its times.
bool flushData(int fd)
{
#if defined(__linux__)
    return ::fdatasync(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

// At most this many flushes wait at once: as fast as a thread per file for
// a batch of tarnwick-cli's 256 files (docs/performance.md).
constexpr std::size_t MaxFlushThreads = 64;

// Makes renames in `folder` (ending in '/', or empty for the current one)
// durable.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // best effort: the data itself is already on disk
        ::close(fd);
    }
}

// Makes the rename itself durable: syncs the folder that holds the target.
void syncFolderOf(const std::string& target)
{
    syncFolder(folderOf(target));
}

// Holds off SIGINT, SIGTERM, SIGHUP and SIGQUIT for the few calls of its
// life (when `hold`); one that comes meanwhile is delivered after.
class HeldStopSignals {
public:
    explicit HeldStopSignals(bool hold)
    {
        if (!hold)
            return;
        sigset_t stops;
        sigemptyset(&stops);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&stops, signal);
        held_ = ::pthread_sigmask(SIG_BLOCK, &stops, &old_) == 0;
    }
    HeldStopSignals(const HeldStopSignals&) = delete;
    HeldStopSignals& operator=(const HeldStopSignals&) = delete;
    ~HeldStopSignals()
    {
        if (held_)
            ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t old_ {};
    bool held_ = false;
};

// How a file created unnamed (O_TMPFILE) is given a name in its folder.
enum class LinkBy {
    Nothing,   // the file system or the process cannot: temporary files are named
    EmptyPath, // linkat(fd, "", AT_EMPTY_PATH): needs CAP_DAC_READ_SEARCH before Linux 6.10
    ProcFd,    // linkat("/proc/self/fd/N", AT_SYMLINK_FOLLOW)
};

// Gives the unnamed file `fd` the name `path`; false when that fails.
bool linkUnnamed(int fd, LinkBy by, const std::string& path)
{
#ifdef O_TMPFILE
    if (by == LinkBy::EmptyPath)
        return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
    if (by == LinkBy::ProcFd) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
#else
    (void)fd;
    (void)by;
    (void)path;
#endif
    return false;
}

// An unnamed file in `folder` with `mode`, or -1.
int createUnnamed(const std::string& folder, mode_t mode)
{
#ifdef O_TMPFILE
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    return -1;
#endif
}

// Whether `fd` and the name `path` are the same file.
bool isNamed(int fd, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

// Locks the temporary file `fd` for as long as it is open, which tells a
// later run's cleanup (removeStaleTemporariesIn) that it is live; the lock
// goes with the process, however it ends. False when a cleanup removed the
// file under `path` before the lock was taken (then another name is tried).
// A file system without locks leaves it unlocked, and the cleanup cannot
// lock it either, so it is kept.
bool lockAsLive(int fd, const std::string& path = {})
{
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return true;
    return path.empty() || isNamed(fd, path);
}

// A new temporary file beside the target. Where the file system allows, it
// is created unnamed, so that however the program ends before the file is
// whole (a signal, a crash, SIGKILL) nothing is left behind; it is given a
// name only just before it is renamed over the target, and keeps its
// descriptor open until then, as closing it would delete it; a new target
// gets the file straight under its own name. Elsewhere it is named from the
// start, listed for the stop signals' cleanup (StopCleanup.cpp) and removed
// when dropped. Either way it is locked while it lives (lockAsLive), and its
// descriptor stays open until it is in place.
class TemporaryFile : public Temporary {
public:
    // `volume`: that of the folder it was created in, where known.
    TemporaryFile(std::string path, std::string target, int fd, LinkBy unnamed, bool targetIsNew,
                  std::optional<dev_t> volume)
        : path_(std::move(path)), target_(std::move(target)), fd_(fd), unnamed_(unnamed), targetIsNew_(targetIsNew)
    {
        struct stat info {};
        if (volume)
            volume_ = std::uint64_t(*volume);
        else if (::fstat(fd_, &info) == 0)
            volume_ = std::uint64_t(info.st_dev);
        if (!path_.empty())
            listed_ = RememberTemporary(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() override
    {
        // Removed before it is unlisted and unlocked: a stop between the two
        // finds no file, and no run sees it unlocked.
        if (!replaced_ && !path_.empty())
            ::unlink(path_.c_str());
        ForgetTemporary(listed_);
        closeDescriptor();
    }

    std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) override
    {
        return fd_ < 0 ? -1 : WriteSome(fd_, bytes);
    }

    // Stays open until Replace, or until dropped: an unnamed file would be
    // deleted, a named one unlocked.
    bool Close() override { return !closeFailed_; }

    bool Flush() override
    {
        if (fd_ >= 0)
            return flushData(fd_);
        const int fd = reopen();
        if (fd < 0)
            return false;
        const bool synced = flushData(fd);
        ::close(fd);
        return synced && !closeFailed_;
    }

    std::uint64_t Volume() const override { return volume_; }

    // A virtual disk's flush costs what was written since the one before:
    // flushed as the file grows, the last one is short.
    bool FlushSoFar() override { return fd_ < 0 || flushData(fd_); }

    void StartWriteback(std::uint64_t offset, std::uint64_t length) override
    {
#if defined(__linux__)
        if (fd_ >= 0) // a hint: a failure shows in the flush
            (void)::sync_file_range(fd_, off64_t(offset), off64_t(length), SYNC_FILE_RANGE_WRITE);
#else
        (void)offset;
        (void)length;
#endif
    }

    bool WriteOut() override
    {
#if defined(__linux__)
        if (fd_ < 0)
            return true; // left to the flush
        if (::sync_file_range(fd_, 0, 0,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0)
            return true;
        // A file system without it leaves everything to the flush; any other
        // failure is a write that did not reach the disk, and the flush
        // after it would not be told again.
        return errno == EINVAL || errno == ENOSYS || errno == ESPIPE || errno == EOPNOTSUPP;
#else
        return true;
#endif
    }

    [[nodiscard]] std::string FolderToFlush() const override
    {
        const std::string folder = folderOf(target_);
        return folder.empty() ? "./" : folder;
    }
    void FlushFolder() override { syncFolderOf(target_); }

    Replaced Replace(bool flushFolder) override
    {
        // Between its name and the rename a stop by the user waits, so that
        // an unnamed file is never left under its temporary name; a new
        // target, linked in one step, has no such name to wait over.
        std::optional<HeldStopSignals> held;
        if (unnamed_ != LinkBy::Nothing) {
            // A target that did not exist takes the file in one step: there
            // is never a temporary name. One made since is replaced.
            if (targetIsNew_ && linkUnnamed(fd_, unnamed_, target_))
                return putInPlace(flushFolder);
            held.emplace(true);
            if (!giveName())
                return Replaced::Failed;
        }
        if (closeFailed_ || ::rename(path_.c_str(), target_.c_str()) != 0)
            return Replaced::Failed;
        return putInPlace(flushFolder);
    }

private:
    // The file is in place: unlisted, then closed, which also unlocks it.
    Replaced putInPlace(bool flushFolder)
    {
        replaced_ = true;
        ForgetTemporary(listed_);
        listed_ = -1;
        closeDescriptor();
        if (flushFolder)
            syncFolderOf(target_);
        return Replaced::Done;
    }

    [[nodiscard]] int reopen() const { return ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); }

    void closeDescriptor()
    {
        if (fd_ >= 0) {
            closeFailed_ = ::close(fd_) != 0 || closeFailed_;
            fd_ = -1;
        }
    }

    // Links the unnamed file under a temporary name beside the target; from
    // then on it is a named one.
    [[nodiscard]] bool giveName()
    {
        const std::string folder = folderOf(target_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = folder + TemporaryName('.');
            if (linkUnnamed(fd_, unnamed_, path)) {
                path_ = std::move(path);
                unnamed_ = LinkBy::Nothing;
                listed_ = RememberTemporary(path_.c_str());
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    std::string path_; // empty while unnamed
    std::string target_;
    int fd_;
    LinkBy unnamed_;
    bool targetIsNew_;
    int listed_ = -1; // the slot of a named file in the stop signals' list
    std::uint64_t volume_ = 0;
    bool closeFailed_ = false;
    bool replaced_ = false;
};

// Whether files can be created unnamed in `folder` and named later, and
// how: found once per file system by trying it (an unnamed file linked
// under a temporary name, at once removed), as a system may create them but
// refuse the link.
LinkBy unnamedFilesIn(const std::string& folder, const struct stat& info)
{
    static std::mutex guard;
    static std::map<std::uint64_t, LinkBy> known;
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = known.find(std::uint64_t(info.st_dev));
    if (found != known.end())
        return found->second;
    LinkBy works = LinkBy::Nothing;
    const int fd = createUnnamed(folder, 0600);
    if (fd >= 0) {
        (void)lockAsLive(fd);
        // A stop between the probe's name and its removal would leave it:
        // held off for those two calls.
        const HeldStopSignals held(true);
        for (const LinkBy by : {LinkBy::EmptyPath, LinkBy::ProcFd}) {
            const std::string path = folder + TemporaryName('.');
            if (linkUnnamed(fd, by, path)) {
                ::unlink(path.c_str());
                works = by;
                break;
            }
        }
        ::close(fd);
    }
    known.emplace(std::uint64_t(info.st_dev), works);
    return works;
}

// Removes what earlier runs left in `folder` under this program's temporary
// names (a SIGKILL or a power loss between a temporary's name and its
// rename): each regular file so named that no process holds locked
// (lockAsLive). A live temporary is locked before it has its name, or before
// its creator goes on when it is created named; the name is checked to be
// the locked file before it is removed. Each folder (`info`, its stat) once
// per process.
void removeStaleTemporariesIn(const std::string& folder, const struct stat& info)
{
    static std::mutex guard;
    static std::set<std::pair<std::uint64_t, std::uint64_t>> done;
    const char* const name = folder.empty() ? "." : folder.c_str();
    const std::lock_guard<std::mutex> lock(guard);
    if (done.contains({std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)}))
        return;
    const int dir = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    done.insert({std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)});
    DIR* entries = ::fdopendir(dir);
    if (entries == nullptr) {
        ::close(dir);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryName(std::string_view(entry->d_name), '.'))
            continue;
        constexpr int How = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(dir, entry->d_name, O_RDONLY | How);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dir, entry->d_name, O_WRONLY | How);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            (void)::unlinkat(dir, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

// Where a regular file's bytes go: the path, or the file its links end at.
class FileTarget : public Target {
public:
    FileTarget(Kind kind, std::string file, const struct stat* existing)
        : kind_(kind), file_(std::move(file)), existing_(existing != nullptr)
    {
        if (existing != nullptr)
            info_ = *existing;
    }

    Kind What() const override { return kind_; }

    std::unique_ptr<Output> OpenInPlace() const override
    {
        auto file = std::make_unique<InPlaceFile>(file_);
        if (!file->IsOpen())
            return nullptr;
        return file;
    }

    std::unique_ptr<Temporary> CreateTemporary() const override
    {
        struct stat info {};
        bool folderThere = false;
        if (std::unique_ptr<Temporary> file = createUnnamedTemporary(info, folderThere))
            return file;
        const mode_t mode = existing_ ? info_.st_mode & 07777 : 0666;
        const std::string folder = folderOf(file_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            // A stop waits until the new name is listed for its cleanup.
            const HeldStopSignals held(true);
            std::string path = folder + TemporaryName('.');
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            if (fd >= 0 && !lockAsLive(fd, path)) {
                ::close(fd); // removed by another run's cleanup before it was locked
                continue;
            }
            if (fd >= 0) {
                auto file = std::make_unique<TemporaryFile>(std::move(path), file_, fd, LinkBy::Nothing, false,
                                                            folderThere ? std::optional<dev_t>(info.st_dev) : std::nullopt);
                if (existing_)
                    keepOwnerAndMode(fd, mode);
                return file;
            }
            if (errno != EEXIST)
                break;
        }
        return nullptr;
    }

    std::unique_ptr<Temporary> CreateUnlisted() const override
    {
        struct stat info {};
        bool folderThere = false;
        return createUnnamedTemporary(info, folderThere);
    }

private:
    // The unnamed temporary, where the folder (`info`, `folderThere`: what
    // was found of it) can have one; null otherwise.
    std::unique_ptr<Temporary> createUnnamedTemporary(struct stat& info, bool& folderThere) const
    {
        // A replaced file keeps its permission bits; a new one gets the usual
        // 0666 less the umask.
        const mode_t mode = existing_ ? info_.st_mode & 07777 : 0666;
        const std::string folder = folderOf(file_);
        // The folder is looked at once for its cleanup, its way of naming
        // and its volume, which is the new file's.
        folderThere = ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0;
        if (folderThere)
            removeStaleTemporariesIn(folder, info);
        if (const LinkBy by = folderThere ? unnamedFilesIn(folder, info) : LinkBy::Nothing; by != LinkBy::Nothing) {
            const int fd = createUnnamed(folder, mode);
            if (fd >= 0) {
                (void)lockAsLive(fd);
                auto file = std::make_unique<TemporaryFile>(std::string(), file_, fd, by, !existing_, info.st_dev);
                if (existing_)
                    keepOwnerAndMode(fd, mode);
                return file;
            }
        }
        return nullptr;
    }

    // The owner and group of the replaced file where this process may give
    // them (root may; a user may keep a group of its own), then its mode,
    // which the umask must not narrow and a change of owner would clear.
    void keepOwnerAndMode(int fd, mode_t mode) const
    {
        if (::fchown(fd, info_.st_uid, info_.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), info_.st_gid);
        (void)::fchmod(fd, mode);
    }

    Kind kind_;
    std::string file_;
    bool existing_;
    struct stat info_ {};
};

// Where the links from `path` end: the first name that is no link, which may
// not exist yet (a dangling link's target is the file to create). Relative
// links count from their own folder. Gives up, with `path` itself, after
// as many links as the system follows.
std::string endOfLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        std::string target(std::size_t(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size())
            return path;
        target.resize(std::size_t(length));
        current = target.front() == '/' ? target : folderOf(current) + target;
    }
    return path;
}

// A file the links end at, by its full name: the folder is read once
// through its own links.
std::string realPathOf(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string full(resolved);
    std::free(resolved);
    return full;
}

} // namespace

std::unique_ptr<Target> FindTarget(const std::string& path)
{
    // The name itself first: a new target (nothing there) or a file that
    // is no link is known from this one look.
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0)
        return std::make_unique<FileTarget>(Target::Kind::Replace, path, nullptr);
    const bool isLink = S_ISLNK(link.st_mode);
    struct stat info = link;
    if (isLink && ::stat(path.c_str(), &info) != 0) {
        // Missing, or a dangling link: the file the links name is created.
        return std::make_unique<FileTarget>(Target::Kind::Replace, endOfLinks(path), nullptr);
    }
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return std::make_unique<FileTarget>(Target::Kind::Refused, path, nullptr);
    }
    if (!S_ISREG(info.st_mode))
        return std::make_unique<FileTarget>(Target::Kind::InPlace, path, nullptr);
    // A file the user may not write is not replaced behind its back, even
    // where the folder would allow the rename.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return std::make_unique<FileTarget>(Target::Kind::Refused, path, nullptr);
    return std::make_unique<FileTarget>(Target::Kind::Replace, isLink ? realPathOf(path) : path, &info);
}

void FlushAll(std::span<Temporary* const> files, const std::function<void(std::size_t)>& failed)
{
    // Each file flushed by itself, up to MaxFlushThreads at once: the file
    // system commits the waiting files together, and nothing of another
    // program's unwritten data is waited for (docs/performance.md).
    RunTogether(files.size(), MaxFlushThreads, [&](std::size_t i) {
        if (!files[i]->Flush())
            failed(i);
    });
}

} // namespace file_system
