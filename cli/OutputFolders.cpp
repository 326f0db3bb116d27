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
        (void)make(folder);
    }
}

bool OutputFolders::make(const fs::path& folder)
{
    // One call for a folder whose parent is there (a package tree's every
    // folder but the first); the parent made first where it is missing.
    std::error_code error;
    bool made = fs::create_directory(folder, error);
    if (error == std::errc::no_such_file_or_directory) {
        const fs::path parent = folder.parent_path();
        if (parent.empty() || parent == folder || !make(parent))
            return false;
        made = fs::create_directory(folder, error);
    }
    if (made)
        made_.push_back(folder);
    return !error; // made, or already a folder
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
