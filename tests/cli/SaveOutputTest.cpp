// The command line's batched save.

#include "SaveOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder of the file before is not made again, unless it is gone: one
// removed between two files of it is made again for the second.
TEST(OutputBatch, FolderRemovedMidRunIsMadeAgain)
{
    const fs::path root = fs::temp_directory_path() / "tarnwick-output-batch-folder-removed";
    fs::remove_all(root);
    const std::vector<std::uint8_t> bytes{'a', 'b', 'c'};
    Report report(true, false);
    {
        OutputBatch batch(report, BatchFiles, BatchBytes);
        batch.Add("in1", root / "out" / "one", bytes, {});
        batch.Commit();
        fs::remove_all(root / "out");
        batch.Add("in2", root / "out" / "two", bytes, {});
        batch.Commit();
    }
    EXPECT_EQ(contentOf(root / "out" / "two"), "abc");
    EXPECT_EQ(report.ExitStatus(), 0);
    fs::remove_all(root);
}

} // namespace
