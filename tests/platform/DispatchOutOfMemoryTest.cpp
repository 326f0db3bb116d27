// The event guard when memory has run out: the error is still reported, and
// reporting it allocates nothing that could fail in turn. This program
// replaces operator new with one that fails on demand.
#include "EventDispatch.h"
#include "TApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> failAllocations {false};
}

void* operator new(std::size_t size)
{
    if (failAllocations)
        throw std::bad_alloc();
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// With no error box to show it in, the message goes to standard error; the
// guard returns and the program goes on.
TEST(DispatchEventDeathTest, OutOfMemoryIsReportedWithoutAllocating)
{
    ASSERT_EQ(Application, nullptr);
    EXPECT_EXIT(
        {
            DispatchEvent([] {
                failAllocations = true; // from here on, every allocation fails
                throw std::bad_alloc();
            });
            failAllocations = false;
            std::fputs("went on\n", stderr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "Out of memory\nwent on");
}

} // namespace
