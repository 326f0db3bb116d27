// Start-up to the window shown: Tarnwick against a bare Qt Widgets window
// built the same way. Each iteration starts the probe program afresh and
// times it from the spawn until it reports its window exposed.
//   bench_startup [--benchmark_repetitions=N]
// The probes sit beside this binary; the platform is QT_QPA_PLATFORM
// (offscreen unless set).

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::filesystem::path probeFolder;

// Seconds from spawning `program` until it writes its "shown" byte.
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

void BM_Startup(benchmark::State& state, const char* probe)
{
    const auto program = probeFolder / probe;
    timeToShown(program); // warm the page cache and font caches
    double total = 0;
    for (auto _ : state) {
        const double seconds = timeToShown(program);
        if (seconds < 0) {
            state.SkipWithError("the probe did not show its window");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["ms_to_shown"] = total * 1e3 / double(state.iterations());
}

BENCHMARK_CAPTURE(BM_Startup, Tarnwick, "startup_probe_tarnwick")
    ->UseManualTime()->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, BareQtWindow, "startup_probe_bare")
    ->UseManualTime()->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Startup, PlainQtSameControls, "startup_probe_plain_controls")
    ->UseManualTime()->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        // Qt warns on every start without one; give the probes a private one.
        static std::string runtime = std::filesystem::temp_directory_path() / "tarnwick-bench-runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    probeFolder = std::filesystem::canonical("/proc/self/exe").parent_path();
    benchmark::Initialize(&argc, argv);

    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto ours = reporter.counter("BM_Startup/Tarnwick/iterations:20/repeats:3/manual_time",
                                       "ms_to_shown");
    const auto bare = reporter.counter(
        "BM_Startup/BareQtWindow/iterations:20/repeats:3/manual_time", "ms_to_shown");
    const auto plain = reporter.counter(
        "BM_Startup/PlainQtSameControls/iterations:20/repeats:3/manual_time", "ms_to_shown");
    if (ours && bare && plain && *bare > 0 && *plain > 0)
        std::printf("\nstart-up to window shown (%s, medians): Tarnwick %.1f ms; bare Qt window "
                    "%.1f ms, ratio %.2f (goal <= 1.30); plain Qt window with the same controls "
                    "%.1f ms, ratio %.2f\n",
                    std::getenv("QT_QPA_PLATFORM"), *ours, *bare, *ours / *bare, *plain,
                    *ours / *plain);
    else
        std::printf("\nstart-up: a probe gave no figure\n");
    benchmark::Shutdown();
    return 0;
}
