#include "ReadInParts.h"

#include "FileSystem.h"
#include "StopCleanup.h"

#include <algorithm>
#include <atomic>
#include <system_error>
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

bool ReadInParts(file_system::Input& file, std::uint64_t sizeHint, ByteBuffer& bytes, std::size_t parts,
                 std::size_t block)
{
    const std::size_t Block = std::max<std::size_t>(block, 1);
    bytes.clear();
    const std::size_t size = sizeHint < bytes.max_size() - 1 ? std::size_t(sizeHint) : bytes.max_size() - 1;
    bytes.reserve(std::min(BufferRoom(bytes, size + 1), bytes.max_size()));
    bytes.resize(size + 1);
    // Blocks taken in turn by whichever reader is free, so that one held up
    // (the machine is busy) delays the end by one block, not by a part.
    const std::size_t blocks = (size + Block - 1) / Block;
    const auto startOf = [&](std::size_t at) { return at * Block; };
    const auto lengthOf = [&](std::size_t at) { return std::min(Block, size - startOf(at)); };
    std::vector<std::ptrdiff_t> got(blocks, 0);
    std::atomic<std::size_t> next{0};
    const auto read = [&] {
        for (std::size_t at = next++; at < blocks; at = next++)
            got[at] = readPart(file, startOf(at), bytes.data() + startOf(at), lengthOf(at));
    };
    {
        // Joined however this block is left.
        struct Readers : std::vector<std::thread> {
            ~Readers()
            {
                for (std::thread& reader : *this)
                    reader.join();
            }
        } readers;
        readers.reserve(std::min(parts, blocks));
        for (std::size_t part = 1; part < std::min(parts, blocks); ++part) {
            try {
                readers.push_back(file_system::StartWithoutStops(read));
            } catch (const std::system_error&) {
                break; // no more threads to be had: the ones running read the rest
            }
        }
        read();
    }
    std::size_t used = 0;
    for (std::size_t at = 0; at < blocks; ++at) {
        if (got[at] < 0) {
            // Read again here, so that the reason is this thread's.
            got[at] = readPart(file, startOf(at), bytes.data() + startOf(at), lengthOf(at));
            if (got[at] < 0)
                return false;
        }
        used = startOf(at) + std::size_t(got[at]);
        if (std::size_t(got[at]) < lengthOf(at)) {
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
