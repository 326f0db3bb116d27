#include "ReadInParts.h"

#include "FileSystem.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t ReadChunk = std::size_t{64} << 20;

// Reads `size` bytes at `offset` into `into`; the count read, short at the
// end of the file, -1 on an error.
std::ptrdiff_t readPart(file_system::Input& file, std::uint64_t offset, std::uint8_t* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::ptrdiff_t got = file.ReadAt(offset + done, into + done, std::min(size - done, ReadChunk));
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return std::ptrdiff_t(done);
}

} // namespace

bool ReadInParts(file_system::Input& file, std::uint64_t sizeHint, ByteBuffer& bytes, std::size_t parts)
{
    bytes.clear();
    const std::size_t size = sizeHint < bytes.max_size() - 1 ? std::size_t(sizeHint) : bytes.max_size() - 1;
    bytes.reserve(std::min(BufferRoom(bytes, size + 1), bytes.max_size()));
    bytes.resize(size + 1);
    parts = std::max<std::size_t>(1, std::min(parts, size));
    std::vector<std::ptrdiff_t> got(parts, 0);
    const auto startOf = [&](std::size_t part) { return size / parts * part; };
    const auto lengthOf = [&](std::size_t part) {
        return (part + 1 == parts ? size : startOf(part + 1)) - startOf(part);
    };
    {
        std::vector<std::jthread> readers;
        for (std::size_t part = 1; part < parts; ++part)
            readers.emplace_back([&, part] { got[part] = readPart(file, startOf(part), bytes.data() + startOf(part), lengthOf(part)); });
        got[0] = readPart(file, 0, bytes.data(), lengthOf(0));
    }
    std::size_t used = 0;
    for (std::size_t part = 0; part < parts; ++part) {
        if (got[part] < 0) {
            // Read again here, so that the reason is this thread's.
            got[part] = readPart(file, startOf(part), bytes.data() + startOf(part), lengthOf(part));
            if (got[part] < 0)
                return false;
        }
        used = startOf(part) + std::size_t(got[part]);
        if (std::size_t(got[part]) < lengthOf(part)) {
            bytes.resize(used); // the file ends here
            return true;
        }
    }
    // Whatever the file grew by since its size was taken.
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() + std::max<std::size_t>(bytes.size(), std::size_t{1} << 20));
        const std::ptrdiff_t more = file.ReadAt(used, bytes.data() + used, std::min(bytes.size() - used, ReadChunk));
        if (more < 0)
            return false;
        if (more == 0)
            break;
        used += std::size_t(more);
    }
    bytes.resize(used);
    return true;
}
