#pragma once

#include "Options.h"
#include "Report.h"

#include <filesystem>
#include <vector>

// One file to convert and where its result goes.
struct Job {
    std::filesystem::path input;
    std::filesystem::path output;
};

// The files a widen or fix-header run converts, in order: each input file
// as it is named; each folder's Lua chunks (by their signature, after a
// first line starting with '#'), recursed and sorted, others (LuaJIT
// bytecode named as such, links to folders, which are not followed)
// reported as skipped. A folder or file below that cannot be read or
// examined is reported as failed under its own name, with the system's
// reason, and the rest is still collected.
[[nodiscard]] std::vector<Job> CollectJobs(const Options& options, Report& report);
