#include "HugePageMemory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__linux__)

// The whole huge pages that hold `size` bytes; 0 when that does not fit in size_t.
std::size_t mappedLength(std::size_t size) noexcept
{
    const std::size_t page = LargeBufferBlock;
    if (size > std::size_t(-1) - 2 * page)
        return 0;
    return (size + page - 1) / page * page;
}

// A mapping of its own, aligned to a huge page: one more page is mapped and
// the unaligned ends are given back. The advice must come before the first
// touch; where the kernel does not take it the block is simply on small pages.
void* mapLargeBlock(std::size_t size)
{
    const std::size_t length = mappedLength(size);
    if (length == 0)
        throw std::bad_alloc();
    const std::size_t page = LargeBufferBlock;
    void* mapped = ::mmap(nullptr, length + page, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + page - 1) / page * page;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + length + page;
    if (end > aligned + length)
        ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    auto* block = reinterpret_cast<void*>(aligned);
    (void)::madvise(block, length, MADV_HUGEPAGE);
    return block;
}

class HugePages : public BufferMemory {
public:
    void* Allocate(std::size_t size) override
    {
        if (size >= LargeBufferBlock)
            return mapLargeBlock(size);
        return ::operator new(size);
    }

    void Free(void* block, std::size_t size) noexcept override
    {
        if (block == nullptr)
            return;
        if (size >= LargeBufferBlock)
            ::munmap(block, mappedLength(size));
        else
            ::operator delete(block);
    }

    // A large block is whole huge pages, and the rest of its last one costs nothing.
    std::size_t Room(std::size_t size) const noexcept override
    {
        const std::size_t length = size >= LargeBufferBlock ? mappedLength(size) : 0;
        return length != 0 ? length : size;
    }
};

#else

class HugePages : public BufferMemory {
public:
    void* Allocate(std::size_t size) override { return ::operator new(size); }
    void Free(void* block, std::size_t /*size*/) noexcept override { ::operator delete(block); }
};

#endif

} // namespace

BufferMemory& HugePageMemory() noexcept
{
    // Never destroyed: buffers with static storage may outlive any other static.
    static HugePages& memory = *new HugePages;
    return memory;
}
