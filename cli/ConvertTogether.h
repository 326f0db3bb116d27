#pragma once

#include "Conversion.h"
#include "ErrorLine.h"
#include "Jobs.h"
#include "Report.h"
#include "SaveOutput.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A folder run's files converted on several threads at once, each read,
// converted and written to its temporary file by a worker, while the
// calling thread commits the batches; everything the user sees is told on the calling thread, in the files'
// order, as a run one file at a time tells it.
struct TogetherRun {
    const std::vector<Job>& jobs;
    // Whether a job's output is that of an earlier one (told by `alone`).
    const std::vector<bool>& taken;
    // Whether a job's input and output must be checked to be different files.
    bool checkSameFile;
    // Converts the bytes of a job's input into `result`; the failure, if any.
    std::function<std::optional<ErrorLine>(const Job& job, ByteBuffer&& input, FileConversion& result)> convert;
    // What the run tells of a file converted (warnings, --verbose's lines).
    std::function<void(const Job& job, const FileConversion& result)> tell;
    // Does job `index` whole on the calling thread, as the run one file at a
    // time does: a large input, an output already taken, and every job left
    // once the descriptors ran out.
    std::function<void(std::size_t index)> alone;
};

// The worker threads for a run of `jobs` files (1: none, one at a time).
[[nodiscard]] std::size_t WorkersFor(std::size_t jobs);

// Runs every job of `run` with `workers` worker threads, telling `report`,
// adding to `batch`, counting into `bytesRead`.
void ConvertTogether(const TogetherRun& run, std::size_t workers, OutputBatch& batch, Report& report,
                     std::uint64_t& bytesRead);

// The most that the inputs and outputs of the files in flight may take at
// once, and a file's share of it (its input and at most twice that out).
inline constexpr std::uint64_t MemoryInFlight = std::uint64_t{64} << 20;
[[nodiscard]] constexpr std::uint64_t MemoryFor(std::uint64_t inputSize) { return inputSize * 3; }
