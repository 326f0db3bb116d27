// ReadAll reads a file of the size it was told straight into one block, the
// block it hands back: no copy of the bytes, no second block.
#include "Bytes.h"
#include "HugePageMemory.h"
#include "ReadAll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

// Hands out `data` as asked and remembers where each piece went.
struct Piece {
    const std::uint8_t* target;
    std::size_t offset; // of its first byte in the data
};

class RecordingSource : public ByteSource {
public:
    explicit RecordingSource(Bytes data) : data_(std::move(data)) {}

    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override
    {
        const std::size_t count = std::min(size, data_.size() - next_);
        std::copy_n(data_.begin() + std::ptrdiff_t(next_), count, buffer);
        if (count > 0)
            pieces.push_back({buffer, next_});
        next_ += count;
        return std::ptrdiff_t(count);
    }

    std::vector<Piece> pieces;

private:
    Bytes data_;
    std::size_t next_ = 0;
};

struct BlockCase {
    const char* name;
    std::size_t size;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

const BlockCase blockCases[] = {
    {"Small", 5000},
    {"Large", (std::size_t{3} << 20) + 7},
    {"ManyReadChunks", (std::size_t{130} << 20) + 1}, // more than one read call
};

class ReadAllBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(ReadAllBlock, SizeToldRightReadsInPlace)
{
    const std::size_t size = GetParam().size;
    const Bytes data = pattern(size, 3);
    RecordingSource source(data);
    ByteBuffer bytes = HugePageBuffer(); // as ReadWholeFile reads
    ASSERT_TRUE(ReadAll(source, size, bytes));
    ASSERT_EQ(bytes.size(), size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data.begin()));
    ASSERT_FALSE(source.pieces.empty());
    for (const Piece& piece : source.pieces)
        EXPECT_EQ(piece.target, bytes.data() + piece.offset)
            << "the piece at " << piece.offset << " was read elsewhere: the bytes were moved";
#if defined(__linux__)
    if (size >= LargeBufferBlock) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % LargeBufferBlock, 0u)
            << "a large file's block is not aligned for huge pages";
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, ReadAllBlock, testing::ValuesIn(blockCases),
                         [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

} // namespace
