// The memory that files are read into: every byte usable and kept as the
// buffer grows, nothing zero-filled behind the caller's back, and on Linux a
// large block aligned, advised for huge pages and given back whole.
#include "Bytes.h"
#include "HugePageMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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
    {"JustBelowLarge", LargeBufferBlock - 1},
    {"ExactlyLarge", LargeBufferBlock},
    {"JustAboveLarge", LargeBufferBlock + 1},
    {"LargeOddSize", 5 * MiB + 3},
};

#if defined(__linux__)
bool isLarge(std::size_t size) { return size >= LargeBufferBlock; }

// The VmFlags line of the mapping in /proc/self/smaps that holds `address`.
std::string mappingFlags(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

// True when no page of [address, address + size) is mapped any more.
bool unmapped(const void* address, std::size_t size)
{
    const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    auto* at = static_cast<std::uint8_t*>(const_cast<void*>(address));
    for (std::size_t offset = 0; offset < size; offset += pageSize)
        if (::msync(at + offset, pageSize, MS_ASYNC) == 0 || errno != ENOMEM)
            return false;
    return true;
}
#endif

class HugePageSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(HugePageSizes, EveryByteHoldsWhatWasWritten)
{
    const std::size_t size = GetParam().size;
    const Bytes expected = pattern(size, 7);
    ByteBuffer buffer = HugePageBuffer();
    buffer.resize(size);
    std::copy(expected.begin(), expected.end(), buffer.begin());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), expected.begin()));
}

// Growing past the block moves every byte into the new one.
TEST_P(HugePageSizes, GrowingKeepsTheBytes)
{
    const std::size_t size = GetParam().size;
    const Bytes expected = pattern(size, 11);
    ByteBuffer buffer = HugePageBuffer();
    buffer.assign(expected.begin(), expected.end());
    buffer.resize(size + LargeBufferBlock + 5);
    ASSERT_GE(buffer.size(), size);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    buffer.push_back(0x5A);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_EQ(buffer.back(), 0x5A);
}

#if defined(__linux__)
TEST_P(HugePageSizes, LargeBlocksAreAlignedAndAdvisedForHugePages)
{
    const std::size_t size = GetParam().size;
    ByteBuffer buffer = HugePageBuffer();
    buffer.resize(size);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::string flags = mappingFlags(buffer.data());
    ASSERT_FALSE(flags.empty()) << "no mapping holds the buffer";
    if (isLarge(size)) {
        EXPECT_EQ(address % LargeBufferBlock, 0u);
        EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
    } else {
        EXPECT_EQ(flags.find(" hg"), std::string::npos) << "a small block went to huge pages";
    }
}

#endif

INSTANTIATE_TEST_SUITE_P(Table, HugePageSizes, testing::ValuesIn(sizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

#if defined(__linux__)
TEST(HugePageMemory, LargeBlockIsGivenBackWhole)
{
    for (const SizeCase& c : sizeCases) {
        if (!isLarge(c.size))
            continue; // small blocks go back to the heap, which keeps its pages
        const void* block = nullptr;
        {
            ByteBuffer buffer = HugePageBuffer();
            buffer.resize(c.size);
            block = buffer.data();
        }
        EXPECT_TRUE(unmapped(block, c.size)) << c.name;
    }
}
#endif

#if defined(__linux__)
// The pages of [address, address + size) that are in memory.
std::size_t residentPages(const void* address, std::size_t size)
{
    const auto pageSize = std::size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + pageSize - 1) / pageSize);
    if (::mincore(const_cast<void*>(address), size, resident.data()) != 0)
        return std::size_t(-1);
    return std::size_t(std::count_if(resident.begin(), resident.end(),
                                     [](unsigned char page) { return (page & 1) != 0; }));
}

// Growing and resizing write nothing: a zero fill would be a whole pass over a
// large file's memory before the read overwrites it. A large block is a fresh
// mapping, so a block no byte was written to has no page in memory.
TEST(HugePageMemory, ResizeDoesNotZeroFill)
{
    for (const SizeCase& c : sizeCases) {
        if (!isLarge(c.size))
            continue; // a small block is on the heap, whose pages are in use anyway
        ByteBuffer buffer = HugePageBuffer();
        buffer.resize(c.size);
        EXPECT_EQ(residentPages(buffer.data(), c.size), 0u) << c.name << ": resize wrote to the block";
        const std::uint8_t* block = buffer.data();
        buffer.clear();
        buffer.resize(c.size);
        ASSERT_EQ(buffer.data(), block) << c.name;
        EXPECT_EQ(residentPages(buffer.data(), c.size), 0u) << c.name << ": resize wrote to the block";
    }
}
#endif

TEST(HugePageMemory, SizeBeyondMemoryThrowsBadAlloc)
{
    BufferAllocator<std::uint8_t> allocator(HugePageMemory());
    EXPECT_THROW((void)allocator.allocate(std::size_t(-1)), std::bad_alloc);
    EXPECT_THROW((void)allocator.allocate(std::size_t(-1) - LargeBufferBlock), std::bad_alloc);
}

} // namespace
