// The descriptor table grown up front: sized for the descriptors asked for,
// within the soft limit, with no descriptor left open or closed.
#include "Descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <dirent.h>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/resource.h>

namespace {

// The table's size as the kernel tells it (FDSize in /proc/self/status).
std::size_t tableSize()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("FDSize:", 0) == 0)
            return std::stoul(line.substr(7));
    return 0;
}

std::size_t openDescriptors()
{
    std::size_t count = 0;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        while (::readdir(listing) != nullptr)
            ++count;
        ::closedir(listing);
    }
    return count;
}

struct ReserveCase {
    const char* name;
    std::size_t asked;
    rlim_t softLimit;   // 0: as it is
    std::size_t least;  // the table holds at least this many
    std::size_t most;   // and no more than this many, or than before (0: no bound)
};

void PrintTo(const ReserveCase& c, std::ostream* out) { *out << c.name; }

const ReserveCase reserveCases[] = {
    {"WithinTheLimit", 600, 0, 600, 0},
    // Past the soft limit the table is sized for the limit, and nothing fails.
    {"CappedByTheSoftLimit", 5000, 300, 300, 512},
    {"NothingAsked", 0, 0, 0, 1},
};

class ReserveDescriptorsTest : public ::testing::TestWithParam<ReserveCase> {};

TEST_P(ReserveDescriptorsTest, GrowsTheTableAndLeavesTheDescriptorsAsTheyWere)
{
    const ReserveCase& c = GetParam();
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    if (c.softLimit != 0) {
        if (before.rlim_max < c.softLimit)
            GTEST_SKIP() << "hard limit below " << c.softLimit;
        rlimit lowered = before;
        lowered.rlim_cur = c.softLimit;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    } else if (before.rlim_cur != RLIM_INFINITY && before.rlim_cur < c.asked) {
        GTEST_SKIP() << "soft limit below " << c.asked;
    }
    if (tableSize() >= c.asked && c.asked > 0)
        GTEST_SKIP() << "the table is already that large";
    const std::size_t open = openDescriptors();
    const std::size_t sizeBefore = tableSize();

    file_system::ReserveDescriptors(c.asked);

    EXPECT_GE(tableSize(), c.least);
    if (c.most != 0) {
        EXPECT_LE(tableSize(), std::max(c.most, sizeBefore));
    }
    EXPECT_EQ(openDescriptors(), open);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReserveDescriptorsTest, ::testing::ValuesIn(reserveCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
