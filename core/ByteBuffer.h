#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Where a byte buffer's block comes from. The default is the heap; file
// access has memory of its own for the files it reads (huge pages on Linux),
// and an image made from an input takes its memory from the input's.
class BufferMemory {
public:
    virtual ~BufferMemory() = default;
    // A block of `size` bytes; throws std::bad_alloc when there is none.
    [[nodiscard]] virtual void* Allocate(std::size_t size) = 0;
    // Gives back a block that Allocate(size) returned; null is ignored.
    virtual void Free(void* block, std::size_t size) noexcept = 0;
    // The bytes that a block asked for `size` bytes holds in fact. Asking for
    // that much instead leaves room to grow into at no cost.
    [[nodiscard]] virtual std::size_t Room(std::size_t size) const noexcept { return size; }
};

// Plain heap memory, zero-filled by the allocation itself.
[[nodiscard]] BufferMemory& HeapMemory() noexcept;

// An allocator for buffers that are filled right after they grow (by a read
// or a copy): resize leaves the new elements as the memory gave them instead
// of zeroing them, which for a large file would be a full pass over memory for
// nothing. It takes its blocks from a BufferMemory, the heap unless told, and
// goes with the buffer when the buffer is moved or swapped.
template <class T>
class BufferAllocator {
    static_assert(std::is_trivially_default_constructible_v<T>, "for plain bytes and numbers");

public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    BufferAllocator() noexcept : memory_(&HeapMemory()) {}
    explicit BufferAllocator(BufferMemory& memory) noexcept : memory_(&memory) {}
    template <class U>
    BufferAllocator(const BufferAllocator<U>& other) noexcept : memory_(&other.Memory())
    {
    }

    [[nodiscard]] BufferMemory& Memory() const noexcept { return *memory_; }

    [[nodiscard]] T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(memory_->Allocate(count * sizeof(T)));
    }

    void deallocate(T* block, std::size_t count) noexcept { memory_->Free(block, count * sizeof(T)); }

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

    friend bool operator==(const BufferAllocator& a, const BufferAllocator& b) noexcept
    {
        return a.memory_ == b.memory_;
    }

private:
    BufferMemory* memory_;
};

// The input copy and the converted image: a vector of bytes that is not
// zero-filled when it grows.
using ByteBuffer = std::vector<std::uint8_t, BufferAllocator<std::uint8_t>>;

// The bytes that `buffer`'s memory gives for a block of `size` bytes (see BufferMemory::Room).
[[nodiscard]] inline std::size_t BufferRoom(const ByteBuffer& buffer, std::size_t size) noexcept
{
    return buffer.get_allocator().Memory().Room(size);
}
