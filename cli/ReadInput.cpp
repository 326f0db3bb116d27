#include "ReadInput.h"

#include "Descriptors.h"
#include "Error.h"
#include "FileMessages.h"
#include "FileSystem.h"
#include "Paths.h"
#include "ReadWholeFile.h"

#include <array>
#include <memory>
#include <optional>

namespace {

constexpr std::size_t SignatureBytes = 4;

// The bytes of an open file one at a time, read in blocks small enough
// that a signature costs little more than the bytes it needs (a folder's
// every file is looked at).
class ByteReader {
public:
    ByteReader(file_system::Input& file, const std::filesystem::path& path) : file_(file), path_(path) {}

    // The next byte; nothing at the end of the file.
    std::optional<std::uint8_t> Next()
    {
        if (at_ == held_) {
            const std::ptrdiff_t count = file_.Read(block_.data(), block_.size());
            if (count < 0)
                throw CannotOpenFile(PathText(path_)).InFile(path_);
            if (count == 0)
                return std::nullopt;
            at_ = 0;
            held_ = std::size_t(count);
        }
        return block_[at_++];
    }

private:
    file_system::Input& file_;
    const std::filesystem::path& path_;
    std::array<std::uint8_t, 512> block_; // only what Read filled is used
    std::size_t at_ = 0, held_ = 0;
};

} // namespace

ByteBuffer ReadInput(const std::filesystem::path& path)
{
    return ReadInput(path, {});
}

ByteBuffer ReadInput(const std::filesystem::path& path, const std::function<void(std::uint64_t)>& sized)
{
    return ReadOf(path, [&] { return ReadWholeFile(PathText(path), sized); });
}

std::vector<std::uint8_t> ReadSignature(const std::filesystem::path& path)
{
    const std::unique_ptr<file_system::Input> file = file_system::OpenRegularFile(PathText(path));
    if (!file) {
        const bool ranOut = file_system::DescriptorsRanOut();
        Error error = CannotOpenFile(PathText(path));
        error.InFile(path);
        if (ranOut)
            throw NoDescriptorsLeft(error);
        throw error;
    }
    ByteReader reader(*file, path);
    std::vector<std::uint8_t> head;
    std::optional<std::uint8_t> byte = reader.Next();
    if (byte == '#') {
        head = {'#', '\n'};
        while ((byte = reader.Next()) && *byte != '\n') {
        }
        byte = reader.Next();
    }
    const std::size_t wanted = head.size() + SignatureBytes;
    for (; byte; byte = reader.Next()) {
        head.push_back(*byte);
        if (head.size() == wanted)
            break;
    }
    return head;
}
