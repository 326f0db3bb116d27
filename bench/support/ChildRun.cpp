/*
 * Spawns a program, waits for it and turns its exit status and resource usage into a ChildRun; if
 * spawning or waiting fails, the defaults come back, with succeeded false.
 */
#include "ChildRun.h"

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

ChildRun RunChild(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage {};
    // wait4 reports the usage of this child alone, so earlier runs don't raise its peak.
    if (::wait4(child, &status, 0, &usage) != child)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
    run.peakResidentBytes = double(usage.ru_maxrss) * 1024.0;
    // A child killed by a signal fails WIFEXITED.
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}
