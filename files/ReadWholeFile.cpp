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
        // Asked before CannotOpenFile builds its text, since building a message can change the
        // system's last error that both depend on.
        const bool ranOut = file_system::DescriptorsRanOut();
        const Error error = CannotOpenFile(path);
        if (ranOut)
            throw NoDescriptorsLeft(error);
        throw error;
    }
    return file;
}

// What `read` gives, a file too large for memory told as such.
template <class Read>
auto orTooLarge(const std::string& path, std::uint64_t size, Read&& read) -> decltype(read())
{
    // Memory can run out as bad_alloc, or as length_error when the buffer is asked to pass its
    // max_size; both end in the same message.
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw FileTooLarge(path, size);
    } catch (const std::length_error&) {
        throw FileTooLarge(path, size);
    }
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
    const bool read = orTooLarge(path, size, [&] {
        // From 8 MiB on, this thread and up to three others share the 2 MiB blocks; a smaller file
        // is read here alone.
        return size >= ReadInPartsFrom ? ReadInParts(*file, size, bytes, ReadParts) : ReadAll(*file, size, bytes);
    });
    if (!read)
        throw CannotOpenFile(path);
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
    read_ = orTooLarge(path_, size, [&] { return std::make_unique<PartsRead>(*file_, size, bytes_, ReadParts); });
    size_ = read_->Size();
}

// Members go in reverse order, so read_ joins its readers while the file_ and bytes_ they use
// still exist.
WholeFileRead::~WholeFileRead() = default;

std::span<const std::uint8_t> WholeFileRead::Bytes() const noexcept
{
    // size_, not bytes_.size(): until the read finishes the buffer is one byte longer, to notice
    // growth.
    return {bytes_.data(), size_};
}

std::size_t WholeFileRead::Wait(std::size_t count)
{
    const std::size_t wanted = std::min(count, size_);
    if (!finished_) {
        const std::size_t in = read_->Wait(wanted);
        if (in >= wanted)
            return in;
    }
    // Reached when the start stopped short. Opened at 10 MiB but ending at 5, Wait for 6 MiB gets
    // 5, and Done throws the change; a failed block that reads on the second try lets this return
    // normally.
    Done(); // all of it in, or why not
    return size_;
}

void WholeFileRead::finish()
{
    if (finished_)
        return;
    // Set first, so that Finish runs once even if it fails.
    finished_ = true;
    if (!read_->Finish())
        throw CannotOpenFile(path_);
}

void WholeFileRead::Done()
{
    finish();
    if (bytes_.size() != size_)
        throw FileChangedWhileRead(path_);
}

ByteBuffer WholeFileRead::Whole()
{
    finish();
    // PartsRead refers to bytes_, so it goes before the buffer is moved out.
    read_.reset();
    size_ = 0;
    return std::move(bytes_);
}
