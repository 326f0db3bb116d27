// The save, written once over the file system of the platform.
#include "SaveToFile.h"

#include "FileMessages.h"
#include "FileSystem.h"
#include "WriteAll.h"

#include <memory>

namespace {

// Bytes go straight to the device or pipe with no temporary between, so those sent before a
// failure stay sent.
void writeInPlace(const file_system::Target& target, const std::string& path,
                  std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<file_system::Output> file = target.OpenInPlace();
    if (!file)
        throw CannotCreateFile(path);
    const bool written = file_system::WriteAll(*file, bytes);
    // Close comes first in the test so that it runs even after a failed write; an error only the
    // close reports fails the save too.
    if (!file->Close() || !written)
        throw StreamWriteError();
}

} // namespace

void SaveBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<file_system::Target> target = file_system::FindTarget(path);
    switch (target->What()) {
    case file_system::Target::Kind::Refused: throw CannotCreateFile(path);
    case file_system::Target::Kind::InPlace: writeInPlace(*target, path, bytes); return;
    case file_system::Target::Kind::Replace: break;
    }
    const std::unique_ptr<file_system::Temporary> file = target->CreateTemporary();
    if (!file)
        throw CannotCreateFile(path);
    // Flushed before the rename, or a power loss could leave the target's name on bytes that never
    // reached the disk. A throw here drops `file`, which removes its temporary.
    if (!file_system::WriteAll(*file, bytes) || !file->Flush())
        throw StreamWriteError();
    // `true` asks for the folder to be flushed as well, since the rename is an entry there.
    switch (file->Replace(true)) {
    case file_system::Temporary::Replaced::Done: return;
    case file_system::Temporary::Replaced::Refused: throw CannotCreateFile(path);
    case file_system::Temporary::Replaced::Failed: throw StreamWriteError();
    }
}
