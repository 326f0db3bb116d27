#include "ByteBuffer.h"

#include <cstdlib>
#include <new>

namespace {

class Heap : public BufferMemory {
public:
    void* Allocate(std::size_t size) override
    {
        // calloc: a large block comes zeroed from the system, with no pass over it.
        void* block = std::calloc(size == 0 ? 1 : size, 1);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }

    void Free(void* block, std::size_t /*size*/) noexcept override { std::free(block); }
};

} // namespace

BufferMemory& HeapMemory() noexcept
{
    // Never destroyed: buffers with static storage may outlive any other static.
    static Heap& heap = *new Heap;
    return heap;
}
