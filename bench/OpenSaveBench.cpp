// The whole Open and Save of a 512 MiB file with no candidate, through the
// real window on the offscreen platform: peak resident memory against input
// plus output size, and wall time against `dd bs=4M conv=fsync` of the same
// file in the same run.
//   bench_open_save [--benchmark_repetitions=N]
// The files go to TARNWICK_BENCH_DIR (default: the system's temporary folder).

#include "BenchReport.h"
#include "ModalScript.h"
#include "NumberTag.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Writes one input file of pseudo-random bytes, then times two ways of copying it: a spawned dd
// process, and a scripted Open and Save in the form. Both benchmarks take their paths from the
// shared folder, so main sets it and writes the input before running them. Each reports its own
// wall time and the same number of bytes, which lets main turn the two rates into a time ratio at
// the end.
extern char** environ;

namespace {

constexpr std::uint64_t FileSize = std::uint64_t{512} << 20;
std::filesystem::path folder;

std::filesystem::path inputPath() { return folder / "tarnwick-bench-in.lub"; }

// Random bytes with every byte 3 changed, so that the scan meets no candidate.
void makeInput()
{
    std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
    // The fixed seed gives the same bytes on every run.
    std::mt19937_64 rng(512);
    std::vector<std::uint8_t> chunk(std::size_t{4} << 20);
    // 128 chunks of 4 MiB make exactly 512 MiB; FileSize must stay a multiple of the chunk size,
    // or the file comes out longer than FileSize and the size check in BM_OpenSave fails.
    for (std::uint64_t written = 0; written < FileSize; written += chunk.size()) {
        for (std::size_t i = 0; i < chunk.size(); i += 8) {
            const std::uint64_t word = rng();
            std::memcpy(chunk.data() + i, &word, 8);
        }
        for (auto& byte : chunk)
            if (byte == NumberTag)
                byte = 0x83;
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size()));
    }
}

// Resets the peak resident size of this process to its current size.
void resetPeakResident()
{
    // The temporary stream is flushed and closed at the end of this statement, so the reset is
    // done before the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Peak resident size in bytes since the last reset (VmHWM).
double peakResident()
{
    // The line reads like "VmHWM:   2048 kB": substr(6) drops the label, stod skips the blanks and
    // stops at the unit, and 2048 * 1024 gives 2097152 bytes. Without such a line the result is
    // -1, which never beats the caller's starting peak of 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return -1;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Times dd from spawn to exit, process start included. Because of conv=fsync, dd exits only after
// the data is flushed, so the wait covers the disk write too.
void BM_DdCopy(benchmark::State& state)
{
    const std::string in = "if=" + inputPath().string();
    const std::string out = "of=" + (folder / "tarnwick-bench-dd.lub").string();
    char* argv[] = {const_cast<char*>("dd"), const_cast<char*>(in.c_str()),
                    const_cast<char*>(out.c_str()), const_cast<char*>("bs=4M"),
                    const_cast<char*>("conv=fsync"), const_cast<char*>("status=none"), nullptr};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 0;
        // posix_spawnp returns an error number instead of setting errno. A status other than 0
        // covers both a failing exit code and death by a signal.
        if (::posix_spawnp(&child, "dd", nullptr, nullptr, argv, environ) != 0
            || ::waitpid(child, &status, 0) < 0 || status != 0) {
            state.SkipWithError("dd failed");
            return;
        }
        state.SetIterationTime(seconds(start));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileSize));
    std::filesystem::remove(folder / "tarnwick-bench-dd.lub");
}

// Each iteration builds and shows a new form outside the timed span, so only the two scripted
// clicks and what they set off are measured.
void BM_OpenSave(benchmark::State& state)
{
    const QString in = QString::fromStdString(inputPath().string());
    const QString out = QString::fromStdString((folder / "tarnwick-bench-out.lub").string());
    double peak = 0;
    for (auto _ : state) {
        TForm1 form;
        form.show();
        auto* open = form.findChild<QPushButton*>(QStringLiteral("Button1"));
        auto* save = form.findChild<QPushButton*>(QStringLiteral("Button2"));
        // Reset after the form is shown, so that an earlier iteration's peak doesn't carry over;
        // memory still resident at this point does count.
        resetPeakResident();

        const auto start = std::chrono::steady_clock::now();
        ModalScript openScript;
        openScript.chooseFile(in);
        openScript.run([open] { QTest::mouseClick(open, Qt::LeftButton); });
        ModalScript saveScript;
        saveScript.chooseFile(out);
        saveScript.run([save] { QTest::mouseClick(save, Qt::LeftButton); });
        state.SetIterationTime(seconds(start));

        peak = std::max(peak, peakResident());
        // With nothing widened, the output must be as long as the input. The check comes after the
        // time is taken, so it costs the figure nothing.
        if (std::filesystem::file_size(out.toStdString()) != FileSize) {
            state.SkipWithError("the saved file has the wrong size");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * FileSize));
    state.counters["peak_MiB"] = peak / double(1 << 20);
    // Input plus output is 1 GiB, so a peak of 1126.4 MiB gives 1.1.
    state.counters["peak_per_in_out"] = peak / double(2 * FileSize);
    std::filesystem::remove(out.toStdString());
}

// The iteration count and manual timing become part of the reported names, which main looks up
// literally; change them in both places.
BENCHMARK(BM_DdCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSave)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so this must come first. A value
    // already set is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* dir = std::getenv("TARNWICK_BENCH_DIR");
    folder = dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    benchmark::Initialize(&argc, argv);
    TApplication application(argv[0]);
    application.Initialize();
    makeInput();

    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove(inputPath());

    const auto dd = reporter.counter("BM_DdCopy/iterations:3/manual_time", "bytes_per_second");
    const auto ours = reporter.counter("BM_OpenSave/iterations:3/manual_time", "bytes_per_second");
    const auto ratio = reporter.counter("BM_OpenSave/iterations:3/manual_time", "peak_per_in_out");
    // Both rates count the same bytes, so dd's rate over ours is our time over dd's: 1000 MiB/s
    // against 500 MiB/s prints 2.00. Nothing is printed if a figure is absent.
    if (dd && ours && ratio)
        std::printf("\nOpen+Save of 512 MiB: wall time %.2f x dd bs=4M conv=fsync (goal <= 2), "
                    "peak resident %.3f x input+output (goal <= 1.1)\n",
                    *dd / *ours, *ratio);
    benchmark::Shutdown();
    return 0;
}
