#include "ReadAll.h"

#include <algorithm>

namespace {
constexpr std::size_t ReadChunk = std::size_t{1} << 20;
}

bool ReadAll(ByteSource& source, std::uint64_t sizeHint, ByteBuffer& bytes)
{
    bytes.clear();
    // Room for the reported size and one byte more, so that the end is seen
    // without growing the buffer when the size was right; and whatever else
    // the block holds at no cost, which a converted image can grow into.
    std::size_t capacity = sizeHint < bytes.max_size() - 1 ? std::size_t(sizeHint) + 1
                                                           : bytes.max_size();
    bytes.reserve(std::min(BufferRoom(bytes, capacity), bytes.max_size()));
    bytes.resize(capacity);
    std::size_t used = 0;
    for (;;) {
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
