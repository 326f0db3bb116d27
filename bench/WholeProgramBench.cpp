// Open and Save through the whole program, from its start to its exit, against
// `dd bs=4M conv=fsync` of the same file and against a minimal reference copy
// (read into a huge-page buffer, write, fsync), all in the same run, one
// after the other in rotating order, round after round. Prints min, median
// and max of each ratio to dd, and Tarnwick's peak resident memory against
// input plus output. Before the files: the price of fresh memory here, and
// what a 1-byte file costs (what does not grow with the file).
//
// Each file comes in two kinds: with no candidate at all, and with evenly
// spaced candidates of which every hundredth is answered Yes (the others No).
// Tarnwick's prompts are answered by the benchmark's own answer function in
// the program's process, in place of the box; with candidates it also runs
// with its real message boxes, answered by the scripted user as they appear.
//
//   bench_whole_program
// Environment: TARNWICK_BENCH_DIR (default: a new folder in the temporary
// folder), TARNWICK_BENCH_ROUNDS (default 9, at least 5), TARNWICK_BENCH_SIZES_MIB
// (default "256,1024"), TARNWICK_BENCH_CANDIDATES (default 1000).
// The probe runs on QT_QPA_PLATFORM (offscreen unless set).
#include "ChildRun.h"
#include "Machine.h"
#include "QtEnvironment.h"
#include "Spread.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t Tag = 3;
constexpr int YesEvery = 100;
constexpr double MiB = 1 << 20;

struct Settings {
    fs::path folder;
    bool madeFolder = false; // removed again at the end
    int rounds = 5;
    std::vector<std::uint64_t> sizes; // bytes
    int candidates = 100;
};

std::string environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

Settings settingsFromEnvironment()
{
    Settings settings;
    const std::string dir = environment("TARNWICK_BENCH_DIR", "");
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tarnwick-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::perror("mkdtemp");
        settings.folder = pattern;
        settings.madeFolder = true;
    } else {
        settings.folder = dir;
        fs::create_directories(settings.folder);
    }
    settings.rounds = std::max(5, std::atoi(environment("TARNWICK_BENCH_ROUNDS", "9").c_str()));
    settings.candidates = std::max(1, std::atoi(environment("TARNWICK_BENCH_CANDIDATES", "1000").c_str()));
    std::stringstream sizes(environment("TARNWICK_BENCH_SIZES_MIB", "256,1024"));
    for (std::string item; std::getline(sizes, item, ',');)
        if (const long mib = std::atol(item.c_str()); mib > 0)
            settings.sizes.push_back(std::uint64_t(mib) << 20);
    return settings;
}

// One input file and what Save must write for it.
struct Input {
    std::string label;
    fs::path path;
    std::uint64_t size = 0;
    int yesEvery = 0;            // 0: no candidate, so no prompt
    std::uint64_t outputSize = 0;
};

// Random bytes with no byte 3; with `candidates`, that many tags evenly spaced
// after offset 0 (which the default threshold never asks about), each followed
// by the single 1.5. Written and flushed before any timing.
bool writeInput(const Input& input, int candidates)
{
    const int fd = ::open(input.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::uint64_t spacing = input.size / std::uint64_t(candidates + 1);
    const std::uint8_t single[] = {Tag, 0x00, 0x00, 0xC0, 0x3F};
    std::mt19937_64 random(input.size);
    std::vector<std::uint8_t> chunk(std::size_t{4} << 20);
    bool written = true;
    for (std::uint64_t at = 0; at < input.size && written; at += chunk.size()) {
        for (std::size_t i = 0; i < chunk.size(); i += 8) {
            const std::uint64_t word = random();
            std::memcpy(chunk.data() + i, &word, 8);
        }
        for (auto& byte : chunk)
            if (byte == Tag)
                byte = 0x83;
        const std::uint64_t end = std::min<std::uint64_t>(at + chunk.size(), input.size);
        for (std::uint64_t k = 1; input.yesEvery > 0 && k <= std::uint64_t(candidates); ++k)
            for (std::uint64_t j = 0; j < sizeof single; ++j)
                if (const std::uint64_t where = k * spacing + j; where >= at && where < end)
                    chunk[where - at] = single[j];
        const auto count = std::size_t(end - at);
        written = ::write(fd, chunk.data(), count) == ssize_t(count);
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && written && synced;
}

std::vector<Input> makeInputs(const Settings& settings)
{
    std::vector<Input> inputs;
    for (const std::uint64_t size : settings.sizes) {
        const std::string mib = std::to_string(size >> 20) + " MiB";
        Input plain{mib + ", no candidate", settings.folder / ("plain-" + std::to_string(size >> 20) + ".lub"),
                    size, 0, size};
        Input widened{mib + ", " + std::to_string(settings.candidates) + " candidates, 1 in "
                          + std::to_string(YesEvery) + " Yes",
                      settings.folder / ("tags-" + std::to_string(size >> 20) + ".lub"), size, YesEvery, 0};
        const std::uint64_t yes = (std::uint64_t(settings.candidates) + YesEvery - 1) / YesEvery;
        widened.outputSize = size + 4 * yes;
        for (Input* input : {&plain, &widened}) {
            if (!writeInput(*input, settings.candidates)) {
                std::fprintf(stderr, "cannot write %s\n", input->path.c_str());
                std::exit(1);
            }
            inputs.push_back(*input);
        }
    }
    return inputs;
}

// The programs that copy a file. Tarnwick comes as several probes: prompts
// answered in process or in real boxes (PromptRoute.h), and its buffers on
// 4 KiB pages instead of huge pages (SmallPageBuffers.cpp), as does the
// reference, to weigh the huge-page design on this machine.
enum class Program { Dd, Reference, Tarnwick, ReferenceSmallPages, TarnwickSmallPages, TarnwickBoxes };

const char* nameOf(Program program)
{
    switch (program) {
    case Program::Dd: return "dd";
    case Program::Reference: return "reference";
    case Program::Tarnwick: return "Tarnwick";
    case Program::ReferenceSmallPages: return "reference, 4 KiB pages";
    case Program::TarnwickSmallPages: return "Tarnwick, 4 KiB pages";
    default: return "Tarnwick, real boxes";
    }
}

struct Tools {
    fs::path probe;           // prompts answered in process
    fs::path probeWithBoxes;  // prompts in real message boxes
    fs::path probeSmallPages; // prompts answered in process, buffers on 4 KiB pages
    fs::path reference;
};

std::vector<std::string> commandFor(Program program, const Tools& tools, const Input& input,
                                    const fs::path& output, int opens)
{
    switch (program) {
    case Program::Dd:
        return {"dd", "if=" + input.path.string(), "of=" + output.string(), "bs=4M", "conv=fsync",
                "status=none"};
    case Program::Reference:
        return {tools.reference.string(), input.path.string(), output.string()};
    case Program::ReferenceSmallPages:
        return {tools.reference.string(), input.path.string(), output.string(), "small-pages"};
    default: {
        const fs::path& probe = program == Program::Tarnwick             ? tools.probe
                                : program == Program::TarnwickSmallPages ? tools.probeSmallPages
                                                                         : tools.probeWithBoxes;
        return {probe.string(), input.path.string(), output.string(), std::to_string(input.yesEvery),
                std::to_string(opens)};
    }
    }
}

bool isTarnwick(Program program)
{
    return program == Program::Tarnwick || program == Program::TarnwickSmallPages
        || program == Program::TarnwickBoxes;
}

// Runs one program on `input` and checks what it wrote; the output is removed
// again, so that every run writes a new file.
ChildRun runOnce(Program program, const Tools& tools, const Input& input, const fs::path& folder,
                 int opens = 1)
{
    const fs::path output = folder / "out.lub";
    fs::remove(output);
    ChildRun run = RunChild(commandFor(program, tools, input, output, opens));
    std::error_code error;
    const std::uint64_t expected = isTarnwick(program) ? input.outputSize : input.size;
    const std::uint64_t written = fs::file_size(output, error);
    if (run.succeeded && (error || written != expected)) {
        std::fprintf(stderr, "%s wrote %llu bytes instead of %llu\n", nameOf(program),
                     static_cast<unsigned long long>(written), static_cast<unsigned long long>(expected));
        run.succeeded = false;
    }
    fs::remove(output);
    return run;
}

void printLine(const char* label, const char* format, const std::vector<double>& figures,
               const char* goal = "")
{
    std::printf("  %-34s ", label);
    PrintSpread(format, SpreadOf(figures));
    std::printf("%s\n", goal);
}

void measure(const Input& input, const Tools& tools, const Settings& settings)
{
    std::vector<Program> programs{Program::Dd, Program::Reference, Program::Tarnwick,
                                  Program::ReferenceSmallPages, Program::TarnwickSmallPages};
    if (input.yesEvery > 0)
        programs.push_back(Program::TarnwickBoxes);
    const std::size_t count = programs.size();

    // Once each, untimed: the input and the programs are in the page cache.
    for (const Program program : programs)
        (void)runOnce(program, tools, input, settings.folder);

    std::vector<std::vector<double>> seconds(count), toDd(count);
    std::vector<double> toReference, toReferenceSmall, peak;
    for (int round = 0; round < settings.rounds; ++round) {
        std::vector<ChildRun> runs(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t p = (std::size_t(round) + k) % count;
            runs[p] = runOnce(programs[p], tools, input, settings.folder);
            if (!runs[p].succeeded) {
                std::printf("%s: %s failed; no figures\n", input.label.c_str(), nameOf(programs[p]));
                return;
            }
        }
        for (std::size_t p = 0; p < count; ++p) {
            seconds[p].push_back(runs[p].seconds);
            toDd[p].push_back(runs[p].seconds / runs[0].seconds);
        }
        toReference.push_back(runs[2].seconds / runs[1].seconds);
        toReferenceSmall.push_back(runs[4].seconds / runs[3].seconds);
        peak.push_back(runs[2].peakResidentBytes / double(input.size + input.outputSize));
    }
    // A second Open while the first one's image is still held.
    const ChildRun twice = runOnce(Program::Tarnwick, tools, input, settings.folder, 2);

    std::printf("\n%s, %d rounds:\n", input.label.c_str(), settings.rounds);
    for (std::size_t p = 0; p < count; ++p)
        printLine((std::string(nameOf(programs[p])) + ", seconds").c_str(), "%.3f", seconds[p]);
    const std::string goal = input.yesEvery > 0 ? "   goal <= 1.6" : "   goal <= 1.3";
    for (std::size_t p = 1; p < count; ++p)
        printLine((std::string(nameOf(programs[p])) + " / dd").c_str(), "%.2f", toDd[p],
                  programs[p] == Program::Tarnwick ? goal.c_str() : "");
    printLine("Tarnwick / reference", "%.2f", toReference);
    printLine("same, both on 4 KiB pages", "%.2f", toReferenceSmall);
    printLine("Tarnwick peak resident / (in + out)", "%.3f", peak, "   goal <= 1.1");
    if (twice.succeeded)
        std::printf("  two Opens, then Save: peak resident %.0f MiB = %.3f x (in + out)\n",
                    twice.peakResidentBytes / MiB,
                    twice.peakResidentBytes / double(input.size + input.outputSize));
    else
        std::printf("  two Opens, then Save: failed\n");
}

// Milliseconds to fill `size` bytes of memory the process has just mapped,
// on huge pages or on 4 KiB pages, and to fill the same bytes once more: the
// price of fresh memory, which every private copy of a file pays and dd,
// reusing one small buffer, does not.
struct FillTimes {
    double fresh = 0;
    double again = 0;
};

FillTimes fillFreshMemory(std::size_t size, bool hugePages)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const std::size_t page = std::size_t{2} << 20;
    void* mapped = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {};
    auto* block = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(mapped) + page - 1) / page * page);
    (void)::madvise(block, size, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    const auto start = Clock::now();
    std::memset(block, 1, size);
    const auto filled = Clock::now();
    std::memset(block, 2, size);
    const auto again = Clock::now();
    ::munmap(mapped, size + page);
    return {ms(filled - start), ms(again - filled)};
}

void measureFreshMemory(const Settings& settings)
{
    const std::size_t size = std::size_t{256} << 20;
    std::vector<double> huge, small, again;
    for (int round = 0; round < settings.rounds; ++round) {
        const FillTimes onHuge = fillFreshMemory(size, true);
        const FillTimes onSmall = fillFreshMemory(size, false);
        huge.push_back(onHuge.fresh);
        small.push_back(onSmall.fresh);
        again.push_back(onHuge.again);
    }
    std::printf("\nFilling 256 MiB of memory, %d rounds:\n", settings.rounds);
    printLine("fresh, huge pages, ms", "%.0f", huge);
    printLine("fresh, 4 KiB pages, ms", "%.0f", small);
    printLine("the same bytes again, ms", "%.0f", again);
}

double monotonicSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The steps of one Open and Save as the probe marks them, each from the end of
// the one before; the first from the spawn, the last to the exit.
void printWhereTheTimeGoes(const Tools& tools, const Input& tiny, const Settings& settings)
{
    static constexpr std::array<std::pair<const char*, const char*>, 9> Steps{{
        {"main", "process start, libraries loaded"},
        {"window exposed", "start-up to the window shown"},
        {"modal exposed", "Open: file dialog made and shown"},
        {"file chosen", "Open: name typed and accepted"},
        {"Open done", "Open: dialog closed, file read"},
        {"modal exposed", "Save: file dialog made and shown"},
        {"file chosen", "Save: name typed and accepted"},
        {"Save done", "Save: dialog closed, file saved"},
        {"loop ended", "window closed"},
    }};
    const fs::path timeline = settings.folder / "timeline.txt";
    std::array<std::vector<double>, Steps.size() + 1> ms;
    ::setenv("TARNWICK_PROBE_TIMELINE", timeline.c_str(), 1);
    for (int round = 0; round < settings.rounds; ++round) {
        fs::remove(timeline);
        const double started = monotonicSeconds();
        const ChildRun run = runOnce(Program::Tarnwick, tools, tiny, settings.folder);
        std::FILE* marks = std::fopen(timeline.c_str(), "r");
        std::vector<double> ends;
        long seconds = 0, nanoseconds = 0;
        char step[64];
        for (std::size_t k = 0; marks != nullptr && k < Steps.size(); ++k) {
            if (std::fscanf(marks, "%ld.%ld %63[^\n]", &seconds, &nanoseconds, step) != 3
                || std::strcmp(step, Steps[k].first) != 0)
                break;
            ends.push_back(double(seconds) + double(nanoseconds) * 1e-9);
        }
        if (marks != nullptr)
            std::fclose(marks);
        if (!run.succeeded || ends.size() != Steps.size()) {
            std::printf("  (the probe's timeline was incomplete; no breakdown)\n");
            ::unsetenv("TARNWICK_PROBE_TIMELINE");
            return;
        }
        double from = started;
        for (std::size_t k = 0; k < Steps.size(); ++k) {
            ms[k].push_back((ends[k] - from) * 1e3);
            from = ends[k];
        }
        ms[Steps.size()].push_back((started + run.seconds - from) * 1e3);
    }
    ::unsetenv("TARNWICK_PROBE_TIMELINE");
    fs::remove(timeline);
    std::printf("  where Tarnwick's time goes, %d more runs, ms:\n", settings.rounds);
    for (std::size_t k = 0; k < Steps.size(); ++k)
        printLine((std::string("  ") + Steps[k].second).c_str(), "%.1f", ms[k]);
    printLine("  exit", "%.1f", ms[Steps.size()]);
}

// What does not grow with the file: start-up, the two file dialogs, the safe
// save's syncs and the exit, seen with a file of one byte.
void measureFixedCost(const Tools& tools, const Settings& settings)
{
    Input tiny{"1 byte", settings.folder / "tiny.lub", 1, 0, 1};
    if (!writeInput(tiny, 1))
        return;
    std::vector<double> dd, tarnwick;
    (void)runOnce(Program::Tarnwick, tools, tiny, settings.folder);
    for (int round = 0; round < settings.rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const bool ours = (round + k) % 2 == 0;
            const ChildRun run = runOnce(ours ? Program::Tarnwick : Program::Dd, tools, tiny, settings.folder);
            if (!run.succeeded)
                return;
            (ours ? tarnwick : dd).push_back(run.seconds);
        }
    }
    std::printf("\n1-byte file (what does not grow with the file), %d rounds:\n", settings.rounds);
    printLine("dd, seconds", "%.3f", dd);
    printLine("Tarnwick, seconds", "%.3f", tarnwick);
    printWhereTheTimeGoes(tools, tiny, settings);
    fs::remove(tiny.path);
}

} // namespace

int main()
{
    PrepareQtEnvironment();
    const Settings settings = settingsFromEnvironment();
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const Tools tools{here / "probe_open_save_answering", here / "probe_open_save",
                      here / "probe_open_save_small_pages", here / "reference_copy"};

    std::printf("Open and Save through the whole program against dd bs=4M conv=fsync "
                "(QT_QPA_PLATFORM=%s, files in %s)\n",
                std::getenv("QT_QPA_PLATFORM"), settings.folder.c_str());
    machine::PrintDescription();
    measureFreshMemory(settings);
    measureFixedCost(tools, settings);
    const std::vector<Input> inputs = makeInputs(settings);
    for (const Input& input : inputs) {
        measure(input, tools, settings);
        std::fflush(stdout);
    }
    for (const Input& input : inputs)
        fs::remove(input.path);
    if (settings.madeFolder)
        fs::remove(settings.folder);
    std::printf("\nload average at end: %s\n", machine::LoadAverage().c_str());
    return 0;
}
