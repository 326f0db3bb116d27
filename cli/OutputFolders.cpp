#include "OutputFolders.h"

#include <system_error>

namespace fs = std::filesystem;

OutputFolders::OutputFolders(const std::vector<Job>& jobs)
{
    fs::path last;
    for (const Job& job : jobs) {
        const fs::path folder = job.output.parent_path();
        if (folder.empty() || folder == last)
            continue;
        last = folder;
        // The levels missing, from the deepest up; then made from the top.
        std::vector<fs::path> missing;
        std::error_code error;
        for (fs::path level = folder; !level.empty() && !fs::exists(level, error) && !error;
             level = level.parent_path()) {
            missing.push_back(level);
            if (level == level.parent_path())
                break;
        }
        for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
            if (!fs::create_directory(*level, error) || error)
                break;
            made_.push_back(*level);
        }
    }
}

void OutputFolders::RemoveEmpty()
{
    // Only a folder is removed, and only when empty (a folder that took a
    // file fails to go, and stays).
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
        std::error_code error;
        if (fs::symlink_status(*folder, error).type() == fs::file_type::directory)
            fs::remove(*folder, error);
    }
    made_.clear();
}
