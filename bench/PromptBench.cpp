// The scan over chunk-like data with a question for every candidate: the
// user's answers cost nothing here, so what remains is finding the tags,
// building each prompt and copying. Answers all No (every tag asked), then
// all Yes (every single after a tag widened, so fewer tags are asked).

#include "BenchReport.h"

#include "BuildPrompt.h"
#include "ByteBuffer.h"
#include "NumberTag.h"
#include "WidenConstants.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t InputSize = std::size_t{4} << 20;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// Looks like the body of compiled chunks: instruction words, number constants
// (tag 3 + single, mostly plain values a script would hold), string constants.
// About 3% of the offsets hold a byte 3.
const std::vector<std::uint8_t>& ChunkLikeInput()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out;
        out.reserve(InputSize + 64);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0, 1);
        const char* const names[] = {"print", "x", "speed", "position", "health", "ipairs"};
        while (out.size() < InputSize) {
            const double kind = unit(rng);
            if (kind < 0.15) {
                out.push_back(NumberTag);
                float value;
                const double shape = unit(rng);
                if (shape < 0.4)
                    value = static_cast<float>(static_cast<int>(rng() % 2000) - 100);
                else if (shape < 0.7)
                    value = static_cast<float>(static_cast<int>(rng() % 64)) * 0.25f;
                else if (shape < 0.95)
                    value = static_cast<float>(unit(rng) * 2000 - 1000);
                else
                    value = static_cast<float>(unit(rng) * 1e30);
                std::uint32_t bits;
                std::memcpy(&bits, &value, 4);
                PutU32(out, bits);
            } else if (kind < 0.25) {
                const std::string name = names[rng() % 6];
                out.push_back(4);
                PutU32(out, static_cast<std::uint32_t>(name.size() + 1));
                out.insert(out.end(), name.begin(), name.end());
                out.push_back(0);
            } else {
                std::uint32_t word = static_cast<std::uint32_t>(rng());
                for (int k = 0; k < 4; ++k) // keep stray tags out of the instructions
                    if (((word >> (8 * k)) & 0xFF) == NumberTag)
                        word ^= 0x80u << (8 * k);
                PutU32(out, word);
            }
        }
        out.resize(InputSize);
        return out;
    }();
    return bytes;
}

void ScanWithPrompts(benchmark::State& state, TPromptAnswer answer)
{
    const std::vector<std::uint8_t>& input = ChunkLikeInput();
    std::size_t prompts = 0;
    std::size_t promptBytes = 0;
    const AskFunction ask = [&](const std::string& prompt) {
        ++prompts;
        promptBytes += prompt.size();
        benchmark::DoNotOptimize(prompt.data());
        return answer;
    };
    const auto widenCopy = [&] { return WidenConstants(ByteBuffer(input.begin(), input.end()), -1, ask); };
    (void)widenCopy();
    const std::size_t promptsPerScan = prompts;
    prompts = 0;
    for (auto _ : state) {
        // The input copy, which Open makes when it reads the file, is not timed.
        state.PauseTiming();
        ByteBuffer copy(input.begin(), input.end());
        state.ResumeTiming();
        ByteBuffer image = WidenConstants(std::move(copy), -1, ask);
        benchmark::DoNotOptimize(image.data());
        state.PauseTiming();
        image = {};
        state.ResumeTiming();
    }
    if (prompts != promptsPerScan * state.iterations())
        state.SkipWithError("a different number of prompts in each scan");

    std::size_t tags = 0;
    for (std::uint8_t byte : input)
        tags += byte == NumberTag;
    using benchmark::Counter;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["tag_share_%"] = 100.0 * double(tags) / double(input.size());
    state.counters["prompts"] = double(promptsPerScan);
    state.counters["s_per_byte"] =
        Counter(double(input.size()), Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["s_per_prompt"] =
        Counter(double(promptsPerScan), Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void BM_ScanPromptsAllNo(benchmark::State& state) { ScanWithPrompts(state, TPromptAnswer::No); }
void BM_ScanPromptsAllYes(benchmark::State& state) { ScanWithPrompts(state, TPromptAnswer::Yes); }

// BuildPrompt alone for every tag of the same data: the share of the scan's
// time per prompt that is text building.
void BM_BuildPromptOnly(benchmark::State& state)
{
    const std::vector<std::uint8_t>& input = ChunkLikeInput();
    std::vector<std::size_t> tags;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input[i] == NumberTag)
            tags.push_back(i);
    for (auto _ : state) {
        for (std::size_t b : tags) {
            std::string prompt = BuildPrompt(input, b);
            benchmark::DoNotOptimize(prompt.data());
        }
    }
    using benchmark::Counter;
    state.counters["s_per_prompt"] =
        Counter(double(tags.size()), Counter::kIsIterationInvariantRate | Counter::kInvert);
}

BENCHMARK(BM_ScanPromptsAllNo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPromptsAllYes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPromptOnly)->Unit(benchmark::kMillisecond);

void PrintSummary(const KeepingReporter& kept)
{
    std::printf("\nPrompts, this run (4 MiB chunk-like input, a prompt for every candidate):\n");
    for (const char* name : {"BM_ScanPromptsAllNo", "BM_ScanPromptsAllYes", "BM_BuildPromptOnly"}) {
        const auto perPrompt = kept.counter(name, "s_per_prompt");
        if (!perPrompt)
            continue;
        std::printf("  %-22s %7.1f ns per prompt (goal < 300)", name, *perPrompt * 1e9);
        if (const auto perByte = kept.counter(name, "s_per_byte"))
            std::printf("   %6.2f ns per input byte", *perByte * 1e9);
        if (const auto prompts = kept.counter(name, "prompts"))
            std::printf("   %7.0f prompts per scan", *prompts);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, PrintSummary);
}
