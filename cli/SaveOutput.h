#pragma once

#include "Descriptors.h"
#include "Report.h"
#include "SaveBatch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

// Saves the converted files of a run with the batched safe save: each file is
// written at once to a temporary file beside its target (its folder created
// first), and a batch of them is flushed together, only these files (not
// other programs' data), then each is put in its target's place. So a
// run pays a flush per batch rather than per file, and a target only ever
// holds its old bytes or the whole new ones. A batch is committed once it
// holds `maxFiles` files (at most half the descriptors the process may open,
// as each pending file holds one) or `maxBytes` bytes, which bounds what is
// pending, and by Commit at the end; early, when the descriptors run out
// all the same (WithRoom). One destroyed before that removes its temporary
// files. The one place the command line saves.
class OutputBatch {
public:
    OutputBatch(Report& report, std::size_t maxFiles, std::uint64_t maxBytes);

    // Writes the converted `bytes` of `input` for `output`. Throws Error
    // (kind File) when it cannot; the file is then not in the batch. The file counts as
    // converted, with its `outcome`, once committed.
    void Add(const std::filesystem::path& input, const std::filesystem::path& output,
             std::span<const std::uint8_t> bytes, const FileOutcome& outcome);

    // What Add does up to the batch, for another thread (any number at
    // once): `output`'s folder made (not again when it is `lastFolder`, the
    // caller's own, where the file before went) and the file written
    // aside. Null where Add must do it (SaveBatch::WriteAside).
    // Throws as Add does, NoDescriptorsLeft when the descriptors ran out.
    [[nodiscard]] std::unique_ptr<SaveBatch::Written> WriteAside(const std::filesystem::path& output,
                                                                 std::span<const std::uint8_t> bytes,
                                                                 std::filesystem::path& lastFolder);

    // Takes a file written by WriteAside for `input` into the batch, as Add does.
    void Add(const std::filesystem::path& input, std::unique_ptr<SaveBatch::Written> file,
             std::uint64_t size, const FileOutcome& outcome);

    // Leaves room for `held` files written aside and not yet added: a batch
    // is then committed that many files earlier (at least one file).
    void HoldRoomFor(std::size_t held);

    // The files that the batch and those held elsewhere may keep open at once.
    [[nodiscard]] static std::size_t FilesAllowed();

    // Puts every file added in place, telling the report of each: converted,
    // or failed with the reason (the others go on).
    void Commit();

    // Runs `open`, a call that opens or creates a file; when that fails for
    // want of descriptors (NoDescriptorsLeft), commits the files pending,
    // which frees theirs, and runs it once more.
    template <class Open>
    auto WithRoom(Open&& open) -> decltype(open())
    {
        try {
            return open();
        } catch (const NoDescriptorsLeft&) {
            if (batch_.Size() == 0)
                throw;
        }
        Commit();
        return open();
    }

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
    std::filesystem::path lastFolder_; // where the last file went, made already

};

// The bounds of a run's batches.
inline constexpr std::size_t BatchFiles = 256;
inline constexpr std::uint64_t BatchBytes = std::uint64_t{512} << 20;
