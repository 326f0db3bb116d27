/*
 * Hands out a plan's lines one at a time, from text in memory or from a file read in blocks. Lines
 * are views, not copies: one from a file holds only until the next call of Next or Restart, which
 * may move or replace the buffer under it.
 */
#include "PlanLines.h"

#include "FileMessages.h"
#include "FileSystem.h"
#include "Paths.h"

#include <cstdint>

namespace {

constexpr std::size_t Block = 1 << 16;

} // namespace

bool TextLines::Next(std::string_view& line)
{
    if (rest_.empty())
        return false;
    const std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    // With no '\n' left, `end + 1` would wrap to 0 and the last line would come back forever.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return true;
}

FileLines::FileLines(const std::filesystem::path& path) : path_(path)
{
    Restart();
}

FileLines::~FileLines() = default;

bool FileLines::Next(std::string_view& line)
{
    for (;;) {
        const std::size_t end = data_.find('\n', scanned_);
        if (end != std::string::npos) {
            line = std::string_view(data_).substr(start_, end - start_);
            start_ = scanned_ = end + 1;
            return true;
        }
        if (ended_) {
            // Nothing after the final '\n' means no further line, not an empty one.
            if (start_ == data_.size())
                return false;
            line = std::string_view(data_).substr(start_);
            start_ = scanned_ = data_.size();
            return true;
        }
        // The line so far to the front, the next block after it.
        data_.erase(0, start_);
        start_ = 0;
        // The bytes kept hold no '\n', so the next search starts at the new block.
        scanned_ = data_.size();
        const std::size_t held = data_.size();
        data_.resize(held + Block);
        const std::ptrdiff_t got = file_->Read(reinterpret_cast<std::uint8_t*>(data_.data() + held), Block);
        if (got < 0)
            throw failed();
        data_.resize(held + std::size_t(got));
        ended_ = got == 0;
    }
}

// Also run by the constructor, so a file that cannot be opened throws there.
void FileLines::Restart()
{
    file_ = file_system::OpenForReading(PathText(path_));
    if (!file_)
        throw failed();
    data_.clear();
    start_ = scanned_ = 0;
    ended_ = false;
}

Error FileLines::failed() const
{
    Error error = CannotOpenFile(PathText(path_));
    error.InFile(path_); // told under the file's name, with the system's reason
    return error;
}
