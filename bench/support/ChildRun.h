#pragma once

#include <string>
#include <vector>

// One run of another program, timed from its spawn to its exit.
struct ChildRun {
    bool succeeded = false; // started, and exited with status 0
    double seconds = 0;
    double peakResidentBytes = 0; // its largest resident set
};

// Runs `argv` (argv[0] looked up in PATH when it has no slash) with its
// standard output thrown away and waits for it.
[[nodiscard]] ChildRun RunChild(const std::vector<std::string>& argv);
