#pragma once

#include "Report.h"
#include "SaveBatch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Saves the converted files of a run with the batched safe save: each file is
// written at once to a temporary file beside its target (its folder created
// first), and a batch of them is flushed together, only these files (not
// other programs' data), then each is put in its target's place. So a
// run pays a flush per batch rather than per file, and a target only ever
// holds its old bytes or the whole new ones. A batch is committed once it
// holds `maxFiles` files or `maxBytes` bytes, which bounds what is pending,
// and by Commit at the end; one destroyed before that removes its temporary
// files. The one place the command line saves.
class OutputBatch {
public:
    OutputBatch(Report& report, std::size_t maxFiles, std::uint64_t maxBytes);

    // Writes the converted `bytes` of `input` for `output`. Throws Error
    // (kind File) when it cannot; the file is then not in the batch. The file counts as
    // converted, with its `outcome`, once committed.
    void Add(const std::filesystem::path& input, const std::filesystem::path& output,
             std::span<const std::uint8_t> bytes, const FileOutcome& outcome);

    // Puts every file added in place, telling the report of each: converted,
    // or failed with the reason (the others go on).
    void Commit();

private:
    struct Added {
        std::filesystem::path input;
        FileOutcome outcome;
    };

    Report& report_;
    std::size_t maxFiles_;
    std::uint64_t maxBytes_;
    SaveBatch batch_;
    std::vector<Added> added_;
    std::uint64_t bytes_ = 0;
};

// The bounds of a run's batches.
inline constexpr std::size_t BatchFiles = 256;
inline constexpr std::uint64_t BatchBytes = std::uint64_t{512} << 20;
