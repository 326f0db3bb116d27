// The chunk conversion alone, in memory (no files): a large 5.1 chunk of
// code and strings, made here in the shape of the benchmark's real one
// (per function 32 instructions and their lines, 6 string constants and a
// number, 5 locals, 2 upvalue names), as the float luac of 32-bit
// big-endian PowerPC writes it and as the float luac of 64-bit x86 does.
//   Widen       - numbers to doubles, all else kept (`widen`);
//   ToHost      - to the layout of this machine's stock Lua (`convert --to host`);
//   Inspect     - the chunk read whole, nothing written;
//   Codec...    - the functions alone (FunctionCodec) into one buffer made
//                 and touched beforehand: the codec's own work, without the
//                 output's allocation and its page faults.
// The summary prints ToHost / Widen of the big-endian chunk: what the
// re-encoding of byte order and widths adds.

#include "BenchReport.h"

#include "ChunkStart.h"
#include "ConvertChunk.h"
#include "FunctionCodec.h"
#include "Layout.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Functions = 100'000;

// Writes the fields of a 5.1 chunk in one layout.
class ChunkWriter {
public:
    ChunkWriter(bool littleEndian, std::size_t sizeTSize) : little_(littleEndian), sizeT_(sizeTSize) {}

    void Byte(std::uint8_t value) { bytes_.push_back(value); }
    void Word(std::uint64_t value, std::size_t width)
    {
        for (std::size_t k = 0; k < width; ++k)
            Byte(std::uint8_t(value >> (8 * (little_ ? k : width - 1 - k))));
    }
    void Int(std::uint32_t value) { Word(value, 4); }
    void String(const std::string& text)
    {
        Word(text.size() + 1, sizeT_);
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        Byte(0);
    }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    bool little_;
    std::size_t sizeT_;
    std::vector<std::uint8_t> bytes_;
};

void Function(ChunkWriter& out, std::mt19937& random, std::size_t nested)
{
    static const char* const names[] = {"self", "index", "value", "result", "table_of_contents",
                                        "i", "string.format", "a longer message for the user"};
    auto name = [&] { return std::string(names[random() % 8]); };
    out.String(nested ? "" : "@bench.lua");
    out.Int(random() % 5000);
    out.Int(random() % 5000);
    for (const std::uint8_t byte : {0, 2, 0, 8})
        out.Byte(byte);
    out.Int(32);
    for (int i = 0; i < 32; ++i)
        out.Int(std::uint32_t(random()));
    out.Int(7);
    for (int i = 0; i < 6; ++i) {
        out.Byte(4);
        out.String(name());
    }
    out.Byte(3);
    out.Int(0x3FC00000); // 1.5f
    out.Int(std::uint32_t(nested));
    for (std::size_t i = 0; i < nested; ++i)
        Function(out, random, 0);
    out.Int(32);
    for (int i = 0; i < 32; ++i)
        out.Int(std::uint32_t(100 + i / 2));
    out.Int(5);
    for (int i = 0; i < 5; ++i) {
        out.String(name());
        out.Int(std::uint32_t(i));
        out.Int(32);
    }
    out.Int(2);
    out.String(name());
    out.String(name());
}

std::vector<std::uint8_t> MakeChunk(bool littleEndian, std::size_t sizeTSize)
{
    ChunkWriter out(littleEndian, sizeTSize);
    for (const std::uint8_t byte : {0x1B, 0x4C, 0x75, 0x61, 0x51, 0x00})
        out.Byte(byte);
    for (const std::uint8_t byte : {std::uint8_t(littleEndian ? 1 : 0), std::uint8_t(4),
                                    std::uint8_t(sizeTSize), std::uint8_t(4), std::uint8_t(4), std::uint8_t(0)})
        out.Byte(byte);
    std::mt19937 random(20261217);
    Function(out, random, Functions);
    return std::move(out.Bytes());
}

const std::vector<std::uint8_t>& BigEndian32()
{
    static const std::vector<std::uint8_t> chunk = MakeChunk(false, 4);
    return chunk;
}

const std::vector<std::uint8_t>& LittleEndian64()
{
    static const std::vector<std::uint8_t> chunk = MakeChunk(true, 8);
    return chunk;
}

Layout Widened(std::span<const std::uint8_t> chunk)
{
    Layout target = ReadLayout(chunk);
    target.numberSize = 8;
    return target;
}

// Each run's time is kept as the counter "s" too, for the summary's ratio.
void Convert(benchmark::State& state, const std::vector<std::uint8_t>& chunk, const Layout& target)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ConvertedLayout converted = ConvertChunk(chunk, target);
        benchmark::DoNotOptimize(converted.bytes.data());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(std::int64_t(state.iterations() * chunk.size()));
    state.counters["MB_in"] = double(chunk.size()) / 1e6;
    state.counters["s"] = took.count() / double(state.iterations());
}

void BM_Widen_BigEndian32(benchmark::State& state)
{
    Convert(state, BigEndian32(), Widened(BigEndian32()));
}
void BM_ToHost_BigEndian32(benchmark::State& state)
{
    Convert(state, BigEndian32(), HostLayout(0x51));
}
void BM_Widen_LittleEndian64(benchmark::State& state)
{
    Convert(state, LittleEndian64(), Widened(LittleEndian64()));
}
void BM_Inspect_BigEndian32(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(InspectChunk(BigEndian32()).functions);
    state.SetBytesProcessed(std::int64_t(state.iterations() * BigEndian32().size()));
}

// The functions of `chunk` converted to `target` into a buffer reused by every run.
void Codec(benchmark::State& state, const std::vector<std::uint8_t>& chunk, Layout target)
{
    const ChunkStart start = ReadChunkStart(chunk);
    target.integerSize = start.layout.integerSize;
    target.fieldWidths = start.layout.fieldWidths;
    std::vector<std::uint8_t> out(2 * chunk.size());
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ChunkSink sink(std::span<std::uint8_t>(out), target.endian == Endian::Little);
        FunctionCodec<ChunkSink> codec(chunk, start, target, sink);
        benchmark::DoNotOptimize(codec.MainFunction());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    state.SetBytesProcessed(std::int64_t(state.iterations() * chunk.size()));
    state.counters["s"] = took.count() / double(state.iterations());
}

void BM_CodecWiden_BigEndian32(benchmark::State& state)
{
    Codec(state, BigEndian32(), Widened(BigEndian32()));
}
void BM_CodecToHost_BigEndian32(benchmark::State& state)
{
    Codec(state, BigEndian32(), HostLayout(0x51));
}
void BM_CodecWiden_LittleEndian64(benchmark::State& state)
{
    Codec(state, LittleEndian64(), Widened(LittleEndian64()));
}

BENCHMARK(BM_Widen_BigEndian32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ToHost_BigEndian32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Widen_LittleEndian64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Inspect_BigEndian32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CodecWiden_BigEndian32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CodecToHost_BigEndian32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CodecWiden_LittleEndian64)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const KeepingReporter& reporter) {
        for (const char* way : {"", "Codec"}) {
            const auto widen = reporter.counter(std::string("BM_") + way + "Widen_BigEndian32/real_time", "s");
            const auto host = reporter.counter(std::string("BM_") + way + "ToHost_BigEndian32/real_time", "s");
            if (widen && host && *widen > 0)
                std::printf("%sconvert --to host / widen, big-endian 32-bit chunk: %.3fx (%.4f s / %.4f s)\n",
                            *way ? "functions alone: " : "", *host / *widen, *host, *widen);
        }
    });
}
