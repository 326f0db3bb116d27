// The buffer that holds the input copy and the image: every byte usable and
// kept as the buffer grows, its memory kept through a move, a swap and a
// growth, and a size beyond memory refused.
#include "ByteBuffer.h"
#include "Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

struct SizeCase {
    const char* name;
    std::size_t size;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

const SizeCase sizeCases[] = {
    {"OneByte", 1},
    {"Small", 4096 + 17},
    {"JustBelowTwoMiB", 2 * MiB - 1},
    {"ExactlyTwoMiB", 2 * MiB},
    {"JustAboveTwoMiB", 2 * MiB + 1},
    {"LargeOddSize", 5 * MiB + 3},
};

class ByteBufferSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(ByteBufferSizes, EveryByteHoldsWhatWasWritten)
{
    const std::size_t size = GetParam().size;
    const Bytes expected = pattern(size, 7);
    ByteBuffer buffer(size);
    std::copy(expected.begin(), expected.end(), buffer.begin());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), expected.begin()));
}

// Growing past the block moves every byte into the new one.
TEST_P(ByteBufferSizes, GrowingKeepsTheBytes)
{
    const std::size_t size = GetParam().size;
    const Bytes expected = pattern(size, 11);
    ByteBuffer buffer(expected.begin(), expected.end());
    buffer.resize(size + 2 * MiB + 5);
    ASSERT_GE(buffer.size(), size);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    buffer.push_back(0x5A);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(buffer.back(), 0x5A);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteBufferSizes, testing::ValuesIn(sizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// Heap memory that counts its blocks, to see which memory a buffer uses.
class CountingMemory : public BufferMemory {
public:
    void* Allocate(std::size_t size) override
    {
        ++live;
        return HeapMemory().Allocate(size);
    }
    void Free(void* block, std::size_t size) noexcept override
    {
        if (block != nullptr)
            --live;
        HeapMemory().Free(block, size);
    }
    int live = 0;
};

// A buffer keeps the memory it was made with when it grows, is moved, moved
// to or swapped, and gives every block back to it.
TEST(ByteBuffer, KeepsItsMemory)
{
    CountingMemory memory;
    {
        ByteBuffer buffer{BufferAllocator<std::uint8_t>(memory)};
        buffer.resize(100);
        buffer.resize(3 * MiB);
        EXPECT_EQ(memory.live, 1);
        ByteBuffer moved = std::move(buffer);
        EXPECT_EQ(&moved.get_allocator().Memory(), &memory);
        ByteBuffer assigned;
        assigned = std::move(moved);
        EXPECT_EQ(&assigned.get_allocator().Memory(), &memory);
        ByteBuffer other;
        other.swap(assigned);
        EXPECT_EQ(&other.get_allocator().Memory(), &memory);
        EXPECT_EQ(&assigned.get_allocator().Memory(), &HeapMemory());
        EXPECT_EQ(memory.live, 1);
    }
    EXPECT_EQ(memory.live, 0) << "a block was not given back";
    EXPECT_EQ(&ByteBuffer().get_allocator().Memory(), &HeapMemory());
}

TEST(ByteBuffer, SizeBeyondMemoryThrowsBadAlloc)
{
    BufferAllocator<std::uint8_t> allocator;
    EXPECT_THROW((void)allocator.allocate(std::size_t(-1)), std::bad_alloc);
    EXPECT_THROW((void)allocator.allocate(std::size_t(-1) - 2 * MiB), std::bad_alloc);
}

} // namespace
