// What the machine can do for Open and Save: read the file into a fresh
// buffer on transparent huge pages (2 MiB aligned, advised, not zero-filled),
// write it to a new file and fsync that. Nothing of Tarnwick is used. With
// "small-pages", the buffer is advised against huge pages instead.
//   reference_copy <input> <output> [small-pages]
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::uint8_t* freshBuffer(std::size_t size, bool hugePages)
{
    const std::size_t length = (size + HugePage - 1) / HugePage * HugePage;
    void* mapped = ::mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    auto* buffer = reinterpret_cast<std::uint8_t*>(aligned);
    (void)::madvise(buffer, length, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return buffer;
}

bool readAll(int fd, std::uint8_t* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, buffer + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool smallPages = argc == 4 && std::strcmp(argv[3], "small-pages") == 0;
    if (argc != 3 && !smallPages) {
        std::fprintf(stderr, "usage: %s <input> <output> [small-pages]\n", argv[0]);
        return 2;
    }
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0)
        return 1;
    const auto size = std::size_t(info.st_size);
    std::uint8_t* buffer = freshBuffer(size, !smallPages);
    if (buffer == nullptr || !readAll(in, buffer, size))
        return 1;
    ::close(in);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || !writeAll(out, buffer, size) || ::fsync(out) != 0 || ::close(out) != 0)
        return 1;
    return 0;
}
