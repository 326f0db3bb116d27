// The read's way into the file system for test programs: the platform's own
// open, with a pause between the file's size and its bytes for a test to use.
#include "ChangingRead.h"

#include "FileSystem.h"

#include <memory>
#include <utility>

namespace {

std::function<void(const std::string&)>& beforeRead()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// The file as opened, running the hook once its size has been taken.
class PausedAfterSize : public file_system::Input {
public:
    PausedAfterSize(std::unique_ptr<file_system::Input> file, std::string path)
        : file_(std::move(file)), path_(std::move(path)) {}

    std::uint64_t Size() const override
    {
        const std::uint64_t size = file_->Size();
        if (beforeRead())
            beforeRead()(path_);
        return size;
    }

    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override { return file_->Read(buffer, size); }
    std::ptrdiff_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override
    {
        return file_->ReadAt(offset, buffer, size);
    }

private:
    std::unique_ptr<file_system::Input> file_;
    std::string path_;
};

} // namespace

void SetBeforeReadHookForTesting(std::function<void(const std::string& path)> hook)
{
    beforeRead() = std::move(hook);
}

namespace file_system {

std::unique_ptr<Input> OpenForReading(const std::string& path)
{
    std::unique_ptr<Input> file = OpenRegularFile(path);
    if (!file || !beforeRead())
        return file;
    return std::make_unique<PausedAfterSize>(std::move(file), path);
}

} // namespace file_system
