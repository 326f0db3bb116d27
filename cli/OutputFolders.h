#pragma once

#include "Jobs.h"

#include <filesystem>
#include <vector>

// The output folders of a run whose files are converted several at once,
// made before the conversions begin. Made as each file is saved, every new
// folder would be made while the other threads look up names in the same
// parent, and while the flushes of the files before write that parent out,
// which holds them all up (a package tree has a folder a file:
// docs/performance.md). Those that stay empty (their files failed) are
// removed at the end, as a run one file at a time never makes them.
class OutputFolders {
public:
    // Makes each job's output folder that is missing, in the jobs' order.
    // One that cannot be made is left to the file's own save, which tells why.
    explicit OutputFolders(const std::vector<Job>& jobs);
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;

    // Removes the folders made here that are still empty, deepest first.
    void RemoveEmpty();

private:
    // Makes `folder`, and its missing parents; false where it cannot be.
    bool make(const std::filesystem::path& folder);

    std::vector<std::filesystem::path> made_; // parents before their children
};
