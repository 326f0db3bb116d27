#pragma once

#include "Options.h"

// Each command of the program; each returns the exit status.
[[nodiscard]] int RunConvert(const Options& options);
[[nodiscard]] int RunWiden(const Options& options);
[[nodiscard]] int RunFixHeader(const Options& options);
[[nodiscard]] int RunPlan(const Options& options);
[[nodiscard]] int RunInfo(const Options& options);

// The whole program on UTF-8 arguments (without the program name); closes
// standard output at the end, a write that failed making the status 1.
[[nodiscard]] int RunCommandLine(const std::vector<std::string>& arguments);
