// Reading a large file in parts at once: against a scripted file, the same
// bytes as one read to the end, however the file changed since its size was
// taken, however short each read, and a read error told on the caller's thread;
// and the start of the file used while the rest comes in, never a byte that
// is not in yet.
#include "FileSystem.h"
#include "ReadInParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> content(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 131 + i / 251);
    return bytes;
}

// A file of `bytes` that says it holds `size`; each read gives at most
// `most` bytes; reads that start at `failFrom` or beyond fail, `failures` times.
class ScriptedFile : public file_system::Input {
public:
    ScriptedFile(std::vector<std::uint8_t> bytes, std::uint64_t size, std::size_t most, std::uint64_t failFrom,
                 int failures)
        : bytes_(std::move(bytes)), size_(size), most_(most), failFrom_(failFrom), failures_(failures)
    {
    }

    std::uint64_t Size() const override { return size_; }
    std::ptrdiff_t Read(std::uint8_t*, std::size_t) override
    {
        ADD_FAILURE() << "read without an offset";
        return -1;
    }
    std::ptrdiff_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override
    {
        if (offset >= failFrom_ && failures_.fetch_sub(1) > 0)
            return -1;
        if (offset >= bytes_.size())
            return 0;
        const std::size_t count = std::min({size, most_, bytes_.size() - std::size_t(offset)});
        std::copy_n(bytes_.begin() + std::ptrdiff_t(offset), count, buffer);
        return std::ptrdiff_t(count);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t size_;
    std::size_t most_;
    std::uint64_t failFrom_;
    std::atomic<int> failures_;
};

struct PartsCase {
    const char* name;
    std::size_t bytes;       // what the file holds when read
    std::uint64_t size;      // what it said it holds
    std::size_t parts;
    std::size_t most = SIZE_MAX; // the most a read gives
    std::uint64_t failFrom = UINT64_MAX;
    int failures = 0;
    bool read = true;        // false: the read fails
    std::size_t block = 1000;    // what a reader takes at a time
};

const PartsCase PartsCases[] = {
    {"SizeAsItSaid", 100000, 100000, 4},
    {"OnePart", 100000, 100000, 1},
    {"PartsNotEven", 100003, 100003, 7},
    {"MorePartsThanBytes", 3, 3, 4},
    {"Empty", 0, 0, 4},
    {"ShrankSinceItsSize", 60000, 100000, 4},
    {"ShrankIntoTheFirstBlock", 10, 100000, 4},
    {"ShrankToABlocksEnd", 5000, 100000, 4},
    {"GrewSinceItsSize", 250000, 100000, 4},
    {"GrewFromNothing", 5000, 0, 4},
    {"ShortReads", 100000, 100000, 4, 7},
    {"ReadErrorOnceIsReadAgain", 100000, 100000, 4, SIZE_MAX, 50000, 1},
    {"ReadErrorInAPart", 100000, 100000, 4, SIZE_MAX, 50000, 1000, false},
    {"ReadErrorWhereItGrew", 150000, 100000, 4, SIZE_MAX, 100000, 1000, false},
    {"BlocksLargerThanTheFile", 100000, 100000, 4, SIZE_MAX, UINT64_MAX, 0, true, 1 << 20},
    {"BlockOfOneByte", 3000, 3000, 3, SIZE_MAX, UINT64_MAX, 0, true, 1},
};

class ReadInPartsTable : public testing::TestWithParam<PartsCase> {};

TEST_P(ReadInPartsTable, SameBytesAsOneReadToTheEnd)
{
    const PartsCase& c = GetParam();
    const std::vector<std::uint8_t> whole = content(c.bytes);
    ScriptedFile file(whole, c.size, c.most, c.failFrom, c.failures);
    ByteBuffer bytes;
    const bool read = ReadInParts(file, c.size, bytes, c.parts, c.block);
    ASSERT_EQ(read, c.read);
    if (read) {
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin(), whole.end()))
            << bytes.size() << " bytes read of " << whole.size();
    }
}

TEST_P(ReadInPartsTable, WaitGivesTheStartAsItComesIn)
{
    const PartsCase& c = GetParam();
    const std::vector<std::uint8_t> whole = content(c.bytes);
    ScriptedFile file(whole, c.size, c.most, c.failFrom, c.failures);
    ByteBuffer bytes;
    // The readers of a part fewer, as ReadInParts starts them; none at all for one part.
    PartsRead read(file, c.size, bytes, c.parts > 0 ? c.parts - 1 : 0, c.block);
    const std::size_t there = std::min<std::size_t>(c.bytes, std::size_t(c.size)); // of what was sized
    const bool fails = c.failures > 0;
    std::size_t before = 0;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, c.block, c.block + 1, there / 2, there,
                                    std::size_t(c.size), std::size_t(c.size) + 5}) {
        const std::size_t in = read.Wait(count);
        const std::size_t wanted = std::min<std::size_t>(count, std::size_t(c.size));
        const std::string what = "Wait(" + std::to_string(count) + ") gave " + std::to_string(in);
        EXPECT_LE(in, std::size_t(c.size)) << what;
        EXPECT_GE(in, before) << what << ": the start shrank";
        before = in;
        if (!fails) {
            // All that was asked, or where the file ended: no less.
            EXPECT_EQ(in >= wanted ? wanted : in, std::min(wanted, there)) << what;
        }
        const std::size_t checked = std::min(in, whole.size());
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(checked), whole.begin()))
            << what << ": a byte told in is not the file's";
    }
    ASSERT_EQ(read.Finish(), c.read);
    if (c.read) {
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin(), whole.end()))
            << bytes.size() << " bytes read of " << whole.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadInPartsTable, testing::ValuesIn(PartsCases),
                         [](const testing::TestParamInfo<PartsCase>& info) { return std::string(info.param.name); });

} // namespace
