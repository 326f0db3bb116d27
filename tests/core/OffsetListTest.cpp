// The Yes tags and a plan's offsets, a byte each where dense: read back the
// same, forward and backward, whatever the distances.

#include "OffsetList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

struct OffsetsCase {
    const char* name;
    std::vector<std::size_t> offsets;
};

TEST(OffsetList, ReadsBackForwardAndBackward)
{
    // Rows ascend. The steps in EachWidthOfDistance after its first offset are 1, 0x3FFF, 0x4000
    // and one of over 32 bits; Largest steps by 0xFFFFFFFFFFFFFFFE, then by 1.
    const OffsetsCase cases[] = {
        {"Empty", {}},
        {"ZeroFirst", {0}},
        {"Dense", {3, 8, 13, 14, 19, 24, 29}},
        {"EachWidthOfDistance", {0x7F, 0x80, 0x3FFF + 0x80, 0x3FFF + 0x80 + 0x4000, 0x200000000}},
        {"Largest", {0, 0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF}},
    };
    for (const OffsetsCase& c : cases) {
        SCOPED_TRACE(c.name);
        OffsetList list;
        for (std::size_t offset : c.offsets)
            list.Push(offset);
        EXPECT_EQ(list.Size(), c.offsets.size());
        std::vector<std::size_t> forward, backward;
        OffsetList::Forward next(list);
        // Next fills `offset` and returns true, or returns false at the end, so an empty list
        // never enters the loop.
        for (std::size_t offset; next.Next(offset);)
            forward.push_back(offset);
        OffsetList::Backward previous(list);
        // Inserting at the front turns the descending order round, so both directions compare with
        // the same list.
        for (std::size_t offset; previous.Next(offset);)
            backward.insert(backward.begin(), offset);
        EXPECT_EQ(forward, c.offsets);
        EXPECT_EQ(backward, c.offsets);
    }
}

} // namespace
