// Start-up to the window shown: Tarnwick against a bare Qt Widgets window and
// against a plain Qt window with the same controls. Each start spawns the
// probe program afresh and times it until it reports its window exposed; the
// three probes take turns in rotating order, round after round, so that a
// change in the machine's load falls on all of them alike.
//   bench_startup
// Environment: TARNWICK_BENCH_ROUNDS (default 30). The probes sit beside this
// binary; the platform is QT_QPA_PLATFORM (offscreen unless set; xcb needs
// DISPLAY, e.g. Xvfb).
#include "Machine.h"
#include "QtEnvironment.h"
#include "Spread.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Seconds from spawning `program` until it writes its "shown" byte; -1 when it
// never does.
double timeToShown(const std::filesystem::path& program)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    ::setenv("TARNWICK_PROBE_FD", std::to_string(pipeFds[1]).c_str(), 1);
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return -1;
    }
    ::close(pipeFds[1]);
    char shown = 0;
    const bool got = ::read(pipeFds[0], &shown, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got ? std::chrono::duration<double>(end - start).count() : -1;
}

struct Probe {
    const char* label;
    const char* program;
};

constexpr std::array<Probe, 3> Probes{{
    {"Tarnwick", "startup_probe_tarnwick"},
    {"bare Qt window", "startup_probe_bare"},
    {"plain Qt window, same controls", "startup_probe_plain_controls"},
}};

} // namespace

int main()
{
    PrepareQtEnvironment();
    const char* roundsSetting = std::getenv("TARNWICK_BENCH_ROUNDS");
    const int rounds = std::max(5, roundsSetting != nullptr ? std::atoi(roundsSetting) : 30);
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();

    std::printf("Start-up to the window shown (QT_QPA_PLATFORM=%s), %d rounds\n",
                std::getenv("QT_QPA_PLATFORM"), rounds);
    machine::PrintDescription();

    for (const Probe& probe : Probes) // the page cache and font caches warm
        (void)timeToShown(folder / probe.program);

    std::array<std::vector<double>, Probes.size()> ms;
    std::vector<double> toBare, toPlain;
    for (int round = 0; round < rounds; ++round) {
        std::array<double, Probes.size()> seconds {};
        for (std::size_t k = 0; k < Probes.size(); ++k) {
            const std::size_t p = (std::size_t(round) + k) % Probes.size();
            seconds[p] = timeToShown(folder / Probes[p].program);
            if (seconds[p] < 0) {
                std::printf("%s did not show its window; no figures\n", Probes[p].program);
                return 1;
            }
        }
        for (std::size_t p = 0; p < Probes.size(); ++p)
            ms[p].push_back(seconds[p] * 1e3);
        toBare.push_back(seconds[0] / seconds[1]);
        toPlain.push_back(seconds[0] / seconds[2]);
    }
    for (std::size_t p = 0; p < Probes.size(); ++p) {
        std::printf("  %-34s ms ", Probes[p].label);
        PrintSpread("%.1f", SpreadOf(ms[p]));
        std::printf("\n");
    }
    std::printf("  Tarnwick / bare Qt window, each round  ");
    PrintSpread("%.2f", SpreadOf(toBare));
    std::printf("; of the medians %.2f   goal <= 1.3\n", SpreadOf(ms[0]).median / SpreadOf(ms[1]).median);
    std::printf("  Tarnwick / plain window, same controls ");
    PrintSpread("%.2f", SpreadOf(toPlain));
    std::printf("; of the medians %.2f\n", SpreadOf(ms[0]).median / SpreadOf(ms[2]).median);
    std::printf("load average at end: %s\n", machine::LoadAverage().c_str());
    return 0;
}
