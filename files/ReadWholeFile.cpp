// The whole-file read, written once over the file system of the platform.
#include "ReadWholeFile.h"

#include "Descriptors.h"
#include "FileMessages.h"
#include "FileSystem.h"
#include "HugePageMemory.h"
#include "ReadAll.h"
#include "ReadInParts.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

std::unique_ptr<file_system::Input> openInput(const std::string& path)
{
    std::unique_ptr<file_system::Input> file = file_system::OpenForReading(path);
    if (!file) {
        const bool ranOut = file_system::DescriptorsRanOut();
        const Error error = CannotOpenFile(path);
        if (ranOut)
            throw NoDescriptorsLeft(error);
        throw error;
    }
    return file;
}

} // namespace

ByteBuffer ReadWholeFile(const std::string& path)
{
    return ReadWholeFile(path, {});
}

ByteBuffer ReadWholeFile(const std::string& path, const std::function<void(std::uint64_t)>& sized)
{
    const std::unique_ptr<file_system::Input> file = openInput(path);
    const std::uint64_t size = file->Size();
    if (sized)
        sized(size);

    // On huge pages: a converted image made from it is allocated there too.
    ByteBuffer bytes = HugePageBuffer();
    try {
        const bool read = size >= ReadInPartsFrom ? ReadInParts(*file, size, bytes, ReadParts)
                                                  : ReadAll(*file, size, bytes);
        if (!read)
            throw CannotOpenFile(path);
    } catch (const std::bad_alloc&) {
        throw FileTooLarge(path, size);
    } catch (const std::length_error&) {
        throw FileTooLarge(path, size);
    }
    return bytes;
}

std::unique_ptr<WholeFileRead> WholeFileRead::Begin(const std::string& path)
{
    return std::make_unique<WholeFileRead>(path, openInput(path));
}

WholeFileRead::WholeFileRead(std::string path, std::unique_ptr<file_system::Input> file)
    : path_(std::move(path)), file_(std::move(file)), bytes_(HugePageBuffer())
{
    const std::uint64_t size = file_->Size();
    try {
        read_ = std::make_unique<PartsRead>(*file_, size, bytes_, ReadParts);
    } catch (const std::bad_alloc&) {
        throw FileTooLarge(path_, size);
    } catch (const std::length_error&) {
        throw FileTooLarge(path_, size);
    }
    size_ = read_->Size();
}

WholeFileRead::~WholeFileRead() = default;

std::span<const std::uint8_t> WholeFileRead::Bytes() const noexcept
{
    return {bytes_.data(), size_};
}

std::size_t WholeFileRead::Wait(std::size_t count)
{
    const std::size_t wanted = std::min(count, size_);
    if (!finished_) {
        const std::size_t in = read_->Wait(wanted);
        if (in >= wanted)
            return in;
    } else if (bytes_.size() >= wanted) {
        return bytes_.size();
    }
    Done(); // throws why the bytes are not there
    throw FileChangedWhileRead(path_);
}

void WholeFileRead::Done()
{
    if (!finished_) {
        finished_ = true;
        if (!read_->Finish())
            throw CannotOpenFile(path_);
    }
    if (bytes_.size() != size_)
        throw FileChangedWhileRead(path_);
}

ByteBuffer WholeFileRead::Whole()
{
    if (!finished_) {
        finished_ = true;
        if (!read_->Finish())
            throw CannotOpenFile(path_);
    }
    read_.reset();
    size_ = 0;
    return std::move(bytes_);
}
