// A regular file opened for reading on POSIX systems.
#include "FileSystem.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace file_system {
namespace {

// The regular file open for reading; closes whichever way reading ends.
class InputFile : public Input {
public:
    InputFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override { ::close(fd_); }

    std::uint64_t Size() const override { return size_; }

    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

    std::ptrdiff_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t got = ::pread(fd_, buffer, size, off_t(offset));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int fd_;
    std::uint64_t size_;
};

} // namespace

std::unique_ptr<Input> OpenRegularFile(const std::string& path)
{
    // Non-blocking, so that opening a FIFO with no writer cannot hang.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Once regular, blocking again in one call: F_SETFL changes only the
    // status flags, and O_NONBLOCK is the one set among them.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        // A folder or a device opens fine: no call failed, so the reason is ours.
        int reason = errno;
        if (S_ISDIR(info.st_mode))
            reason = EISDIR;
        else if (!S_ISREG(info.st_mode))
            reason = 0;
        ::close(fd);
        errno = reason;
        return nullptr;
    }
    return std::make_unique<InputFile>(fd, std::uint64_t(info.st_size));
}

} // namespace file_system
