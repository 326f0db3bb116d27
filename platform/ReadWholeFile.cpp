/*
 * Reads a regular file whole into memory. ReadWholeFile opens the path, checks the open
 * descriptor, puts it back into blocking mode and hands it to ReadAll, which sees it as a
 * ByteSource and reads until a call returns 0. The size from fstat is just a hint for the buffer,
 * so a file that grows or shrinks meanwhile is still read to its actual end.
 */
#include "ReadWholeFile.h"

#include "Exception.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ReadChunk = std::size_t{1} << 20;

std::function<void(const QString&)>& beforeReadHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Closes the descriptor whichever way reading ends.
class FileDescriptor : public ByteSource {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    [[nodiscard]] int Get() const { return fd_; }

    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override
    {
        // A signal that interrupts the read before data arrives gives EINTR, which is no failure,
        // so the call is repeated.
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int fd_;
};

Exception cannotOpen(const QString& path)
{
    return Exception(QStringLiteral("Cannot open file %1").arg(path));
}

Exception tooLarge(const QString& path, off_t size)
{
    return Exception(QStringLiteral("Not enough memory to open file %1 (%2 bytes)")
                         .arg(path)
                         .arg(qulonglong(size)));
}

} // namespace

bool ReadAll(ByteSource& source, std::uint64_t sizeHint, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    // Room for the reported size and one byte more, so that the end is seen
    // without growing the buffer when the size was right.
    std::size_t capacity = sizeHint < bytes.max_size() - 1 ? std::size_t(sizeHint) + 1
                                                           : bytes.max_size();
    bytes.resize(capacity);
    std::size_t used = 0;
    for (;;) {
        // A full buffer at least doubles: a reported size of 0 gives 1 byte, and once that is used
        // the buffer grows by 1 MiB. This also keeps the request below from being 0, where a
        // result of 0 would no longer mean the end.
        if (used == bytes.size())
            bytes.resize(bytes.size() + std::max(bytes.size(), ReadChunk));
        const std::size_t want = std::min(bytes.size() - used, ReadChunk * 64);
        const std::ptrdiff_t got = source.Read(bytes.data() + used, want);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        used += std::size_t(got);
    }
    bytes.resize(used); // keeps the storage: no second copy of a large file
    return true;
}

std::vector<std::uint8_t> ReadWholeFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO with no writer cannot hang.
    FileDescriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        throw cannotOpen(path);

    // fstat looks at the descriptor already open, so the file checked is the one read even if the
    // path is replaced meanwhile.
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw cannotOpen(path);
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw cannotOpen(path);

    if (beforeReadHook())
        beforeReadHook()(path);

    std::vector<std::uint8_t> bytes;
    // resize throws length_error past the vector's max_size and bad_alloc when memory runs out;
    // both are reported as a file too large.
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

void SetBeforeReadHookForTesting(std::function<void(const QString& path)> hook)
{
    beforeReadHook() = std::move(hook);
}
