#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/utsname.h>
#include <thread>

// The machine a figure was measured on, and how busy it was: printed by the
// benchmarks so that every figure they print carries its context.
namespace machine {

inline std::string firstLine(const char* path, const std::string& prefix = {})
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return prefix.empty() ? line : line.substr(line.find(':') + 2);
    return "?";
}

inline std::string LoadAverage()
{
    return firstLine("/proc/loadavg");
}

inline void PrintDescription()
{
    utsname names {};
    ::uname(&names);
    std::printf("machine: nproc %u, %s, kernel %s, transparent huge pages: %s\n",
                std::thread::hardware_concurrency(),
                firstLine("/proc/cpuinfo", "model name").c_str(), names.release,
                firstLine("/sys/kernel/mm/transparent_hugepage/enabled").c_str());
    std::printf("load average at start: %s\n", LoadAverage().c_str());
}

} // namespace machine
