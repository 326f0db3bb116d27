// Scan throughput over 256 MiB with nothing widened, against memcpy of the
// same bytes into the same kind of memory (a ByteBuffer: huge pages on Linux)
// and against a byte-at-a-time version of the same scan. In both cases every
// offset is past the threshold (-1), so the whole input is searched:
//   NoTag     - random bytes with no byte 3 anywhere: no candidate;
//   SparseNo  - the same with a byte 3 every 64 KiB, each answered No: the
//               search stops and starts again 4096 times, and builds each
//               candidate's prompt.

#include "BenchReport.h"

#include "BuildPrompt.h"
#include "ByteBuffer.h"
#include "Candidate.h"
#include "HugePageMemory.h"
#include "NumberTag.h"
#include "ScanCandidates.h"
#include "SingleToDouble.h"
#include "WidenConstants.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t InputSize = std::size_t{256} << 20;
constexpr std::size_t SparseTagDistance = std::size_t{64} << 10;
constexpr std::int32_t EveryOffset = -1;

const std::vector<std::uint8_t>& RandomInput()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out(InputSize);
        std::mt19937_64 rng(20240601);
        for (std::size_t i = 0; i < out.size(); i += 8) {
            const std::uint64_t word = rng();
            std::memcpy(out.data() + i, &word, 8);
        }
        return out;
    }();
    return bytes;
}

const std::vector<std::uint8_t>& NoTagInput()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out = RandomInput();
        for (std::uint8_t& byte : out)
            if (byte == NumberTag)
                byte = 0x83;
        return out;
    }();
    return bytes;
}

const std::vector<std::uint8_t>& SparseTagInput()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out = NoTagInput();
        for (std::size_t i = SparseTagDistance - 1; i < out.size(); i += SparseTagDistance)
            out[i] = NumberTag;
        return out;
    }();
    return bytes;
}

// Any question here means the scan found a candidate that is not there.
TPromptAnswer NeverAsked(const std::string&)
{
    std::fputs("bench_scan: asked about a candidate in an input without one\n", stderr);
    std::abort();
}

TPromptAnswer AnswerNo(const std::string&)
{
    return TPromptAnswer::No;
}

// The same scan, one byte at a time with push_back: the obvious way to write it.
std::size_t BytewiseWiden(std::span<const std::uint8_t> input, std::int32_t threshold,
                          const AskFunction& ask, std::vector<std::uint8_t>& image)
{
    image.clear();
    image.reserve(input.size() + 4 * (input.size() / 5) + 8); // room for a Yes on every candidate
    const std::size_t n = input.size();
    std::size_t b = 0;
    while (b < n) {
        const std::uint8_t byte = input[b];
        image.push_back(byte);
        if (byte == NumberTag && static_cast<std::int64_t>(b) > threshold) {
            const TPromptAnswer answer = ask(BuildPrompt(input, b));
            if (answer == TPromptAnswer::Yes) {
                const std::uint64_t bits = WidenSingleBits(SingleAfterTag(input, b));
                for (int k = 0; k < 8; ++k)
                    image.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
                b = n - b > 5 ? b + 5 : n;
                continue;
            }
            if (answer == TPromptAnswer::Cancel) {
                for (++b; b < n; ++b)
                    image.push_back(input[b]);
                break;
            }
        }
        ++b;
    }
    return image.size();
}

const std::vector<std::uint8_t>& InputFor(int which)
{
    return which == 0 ? NoTagInput() : SparseTagInput();
}
AskFunction AskFor(int which) { return which == 0 ? AskFunction(NeverAsked) : AskFunction(AnswerNo); }
const char* LabelFor(int which) { return which == 0 ? "NoTag" : "SparseNo"; }

// The scan alone, as WidenConstants runs it: each candidate's prompt built
// and asked; nothing to copy, as the input is the image when nothing is widened.
void BM_Scan(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& input = InputFor(which);
    const AskFunction ask = AskFor(which);
    std::size_t candidates = 0;
    const CandidateDecision decide = [&](const Candidate& candidate) {
        ++candidates;
        return ask(BuildPrompt(input, candidate.offset));
    };
    for (auto _ : state) {
        ScanCandidates(input, EveryOffset, decide);
        benchmark::ClobberMemory();
    }
    if (candidates != state.iterations() * (which == 0 ? 0 : input.size() / SparseTagDistance))
        state.SkipWithError("a different number of candidates");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetLabel(LabelFor(which));
}

// The scan as Open runs it: the input copy is handed over and, with no Yes,
// becomes the image itself. Making each iteration's input copy is not timed.
void BM_ScanTakingInput(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& input = InputFor(which);
    const AskFunction ask = AskFor(which);
    bool same = true;
    for (auto _ : state) {
        state.PauseTiming();
        ByteBuffer copy = HugePageBuffer(); // as Open reads a file
        copy.assign(input.begin(), input.end());
        state.ResumeTiming();
        ByteBuffer image = WidenConstants(std::move(copy), EveryOffset, ask);
        benchmark::DoNotOptimize(image.data());
        state.PauseTiming();
        same = same && image.size() == input.size();
        image = {};
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("image differs from the input");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetLabel(LabelFor(which));
}

void BM_Bytewise(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& input = InputFor(which);
    const AskFunction ask = AskFor(which);
    std::vector<std::uint8_t> image;
    BytewiseWiden(input, EveryOffset, ask, image);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BytewiseWiden(input, EveryOffset, ask, image));
        benchmark::ClobberMemory();
    }
    if (image != input)
        state.SkipWithError("image differs from the input");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetLabel(LabelFor(which));
}

// The baseline writes to the same kind of memory as the scan's image: a
// ByteBuffer, touched before the timing like the scan's warmed image.
void BM_Memcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t>& input = NoTagInput();
    ByteBuffer copy = HugePageBuffer();
    copy.resize(input.size());
    std::memset(copy.data(), 0, copy.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), input.data(), input.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// A fixed count: each iteration makes its untimed 256 MiB input copy, which
// an estimated count would repeat many times over for nothing.
BENCHMARK(BM_ScanTakingInput)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bytewise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PrintRatios(const KeepingReporter& kept)
{
    const auto rate = [&](const char* name) { return kept.counter(name, "bytes_per_second"); };
    const auto memcpyRate = rate("BM_Memcpy");
    std::printf("\nScan throughput, this run (256 MiB, nothing widened):\n");
    if (memcpyRate)
        std::printf("  memcpy                 %8.0f MiB/s\n", *memcpyRate / (1 << 20));
    for (int which = 0; which < 2; ++which) {
        const char* const arg = which == 0 ? "/0" : "/1";
        const auto scan = rate((std::string("BM_Scan") += arg).c_str());
        const auto bytewise = rate((std::string("BM_Bytewise") += arg).c_str());
        if (!scan)
            continue;
        std::printf("  %-12s scan      %8.0f MiB/s", LabelFor(which), *scan / (1 << 20));
        if (memcpyRate)
            std::printf("   scan/memcpy %.2f (goal >= 0.5)", *scan / *memcpyRate);
        if (bytewise)
            std::printf("   scan/bytewise %.1fx (goal >= 5x; bytewise %.0f MiB/s)",
                        *scan / *bytewise, *bytewise / (1 << 20));
        std::printf("\n");
        const auto taking = rate((std::string("BM_ScanTakingInput") += arg).append("/iterations:20").c_str());
        if (taking && memcpyRate && bytewise)
            std::printf("  %-12s as Open   %8.0f MiB/s   scan/memcpy %.2f   scan/bytewise %.1fx\n",
                        LabelFor(which), *taking / (1 << 20), *taking / *memcpyRate,
                        *taking / *bytewise);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, PrintRatios);
}
