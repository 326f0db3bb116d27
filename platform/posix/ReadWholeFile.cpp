/*
 * Reads a whole regular file into memory through POSIX calls. The path is opened first and the
 * checks are made on the descriptor, so they concern the very file that is read. The size found
 * there goes to ReadAll together with the descriptor. A failed open, check or read leaves as an
 * Exception naming the path.
 */
#include "ReadWholeFile.h"

#include "Exception.h"
#include "NonBlocking.h"
#include "ReadAll.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const std::string&)>& beforeReadHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Closes the descriptor whichever way reading ends.
class FileDescriptor : public ByteSource {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() override
    {
        // After a failed open the descriptor is negative, and there is nothing to close.
        if (fd_ >= 0)
            ::close(fd_);
    }

    [[nodiscard]] int Get() const { return fd_; }

    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override
    {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, size);
            // A signal can interrupt read before it delivers anything; only that case is tried
            // again. Zero, the end of the file, and other errors go to the caller.
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int fd_;
};

Exception cannotOpen(const std::string& path)
{
    return Exception("Cannot open file " + path);
}

Exception tooLarge(const std::string& path, off_t size)
{
    return Exception("Not enough memory to open file " + path + " ("
                     + std::to_string(static_cast<unsigned long long>(size)) + " bytes)");
}

} // namespace

ByteBuffer ReadWholeFile(const std::string& path)
{
    // Non-blocking, so that opening a FIFO with no writer cannot hang.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        throw cannotOpen(path);

    struct stat info {};
    // Directories, devices and FIFOs are turned away: st_size tells how much there is to read only
    // for a regular file.
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw cannotOpen(path);
    // The flag was needed for the open alone, so it is cleared before the first read.
    if (!ClearNonBlocking(file.Get()))
        throw cannotOpen(path);

    if (beforeReadHook())
        beforeReadHook()(path);

    ByteBuffer bytes;
    // Both exceptions mean that a buffer of this size could not be had, so they share one message.
    try {
        if (!ReadAll(file, std::uint64_t(info.st_size), bytes))
            throw cannotOpen(path);
    } catch (const std::bad_alloc&) {
        throw tooLarge(path, info.st_size);
    } catch (const std::length_error&) {
        throw tooLarge(path, info.st_size);
    }
    return bytes;
}

void SetBeforeReadHookForTesting(std::function<void(const std::string& path)> hook)
{
    beforeReadHook() = std::move(hook);
}
