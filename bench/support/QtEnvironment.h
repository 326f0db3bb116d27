#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// For the benchmarks that start Qt: the offscreen platform unless
// QT_QPA_PLATFORM says otherwise, and a private runtime folder when none is
// set (Qt warns on every start without one).
inline void PrepareQtEnvironment()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        namespace fs = std::filesystem;
        static const std::string runtime = fs::temp_directory_path() / "tarnwick-bench-runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
}
