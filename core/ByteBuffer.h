#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Memory for byte buffers. A large block is taken whole from the system; on
// Linux it is aligned to a huge page and advised for transparent huge pages,
// so that filling it costs a page fault per 2 MiB instead of per 4 KiB.
// Elsewhere, and for small blocks, it is the ordinary heap.
[[nodiscard]] void* AllocateBufferMemory(std::size_t size);
void FreeBufferMemory(void* block, std::size_t size) noexcept;

// The size from which AllocateBufferMemory maps a block of its own, and its alignment there.
inline constexpr std::size_t LargeBufferBlock = std::size_t{2} << 20;

// The bytes that a block asked for `size` bytes holds in fact: on Linux a
// large block is whole huge pages, and the rest of its last one costs nothing.
// Asking for that much instead leaves room to grow into at no cost.
[[nodiscard]] std::size_t BufferRoom(std::size_t size) noexcept;

// An allocator for buffers that are filled right after they grow (by a read
// or a copy): resize leaves the new elements uninitialised instead of zeroing
// them, which for a large file would be a full pass over memory for nothing.
template <class T>
class BufferAllocator {
    static_assert(std::is_trivially_default_constructible_v<T>, "for plain bytes and numbers");

public:
    using value_type = T;

    BufferAllocator() noexcept = default;
    template <class U>
    BufferAllocator(const BufferAllocator<U>& /*other*/) noexcept
    {
    }

    [[nodiscard]] T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBufferMemory(count * sizeof(T)));
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        FreeBufferMemory(block, count * sizeof(T));
    }

    // Default-initialisation: for these types, no write at all.
    template <class U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }

    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const BufferAllocator&, const BufferAllocator&) noexcept { return true; }
};

// The input copy and the converted image: a vector of bytes that is not
// zero-filled when it grows.
using ByteBuffer = std::vector<std::uint8_t, BufferAllocator<std::uint8_t>>;
