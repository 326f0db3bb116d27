#pragma once

#include "ByteBuffer.h"

#include <cstddef>

// The memory that whole files are read into. A large block is taken whole
// from the system; on Linux it is aligned to a huge page and advised for
// transparent huge pages, so that filling it costs a page fault per 2 MiB
// instead of per 4 KiB. Elsewhere, and for small blocks, it is the heap.
[[nodiscard]] BufferMemory& HugePageMemory() noexcept;

// The size from which HugePageMemory maps a block of its own, and its alignment there.
inline constexpr std::size_t LargeBufferBlock = std::size_t{2} << 20;

// An empty buffer whose blocks come from HugePageMemory.
[[nodiscard]] inline ByteBuffer HugePageBuffer()
{
    return ByteBuffer(BufferAllocator<std::uint8_t>(HugePageMemory()));
}
