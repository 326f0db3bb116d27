// For the probe that weighs the huge-page design: the memory that files are
// read into, linked in place of files/HugePageMemory.cpp (bench/gui.cmake).
// A large block is still a mapping of its own and still not zero-filled, but
// advised against huge pages: 4 KiB pages, whatever the system's setting.
#include "HugePageMemory.h"

#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t SmallPage = 4096;

class SmallPages : public BufferMemory {
public:
    void* Allocate(std::size_t size) override
    {
        if (size < LargeBufferBlock)
            return ::operator new(size);
        void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        (void)::madvise(block, size, MADV_NOHUGEPAGE);
        return block;
    }

    void Free(void* block, std::size_t size) noexcept override
    {
        if (block == nullptr)
            return;
        if (size < LargeBufferBlock)
            ::operator delete(block);
        else
            ::munmap(block, size);
    }

    // A mapping is whole pages: the rest of its last one is room at no cost.
    std::size_t Room(std::size_t size) const noexcept override
    {
        if (size < LargeBufferBlock || size > std::size_t(-1) - SmallPage)
            return size;
        return (size + SmallPage - 1) / SmallPage * SmallPage;
    }
};

} // namespace

BufferMemory& HugePageMemory() noexcept
{
    static SmallPages& memory = *new SmallPages;
    return memory;
}
