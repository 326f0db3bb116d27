#pragma once

#include "ByteBuffer.h"

#include <cstddef>
#include <cstdint>

namespace file_system {
class Input;
}

// From this size on, ReadWholeFile reads a file in ReadParts parts at once
// (docs/performance.md).
inline constexpr std::uint64_t ReadInPartsFrom = std::uint64_t{8} << 20;
inline constexpr std::size_t ReadParts = 4;
// What a reader takes at a time: a huge page (HugePageMemory.h).
inline constexpr std::size_t ReadBlock = std::size_t{2} << 20;

// What ReadAll reads (every byte to the end, whatever `sizeHint` said), the
// first `sizeHint` bytes read in blocks by `parts` readers at once, each on
// a thread of its own (the caller's among them): the fresh memory a large
// file is read into is zeroed by the system and filled on several
// processors instead of one. A block that ends early ends the file there.
// False on a read error, with the system's reason for it on this thread;
// throws std::bad_alloc when memory runs out.
[[nodiscard]] bool ReadInParts(file_system::Input& file, std::uint64_t sizeHint, ByteBuffer& bytes,
                               std::size_t parts, std::size_t block = ReadBlock);
