// The whole-file read, written once over the file system of the platform.
#include "ReadWholeFile.h"

#include "Descriptors.h"
#include "FileMessages.h"
#include "FileSystem.h"
#include "HugePageMemory.h"
#include "ReadAll.h"
#include "ReadInParts.h"

#include <memory>
#include <new>
#include <stdexcept>

ByteBuffer ReadWholeFile(const std::string& path)
{
    return ReadWholeFile(path, {});
}

ByteBuffer ReadWholeFile(const std::string& path, const std::function<void(std::uint64_t)>& sized)
{
    const std::unique_ptr<file_system::Input> file = file_system::OpenForReading(path);
    if (!file) {
        // Asked before CannotOpenFile, whose string building could disturb the thread's last error
        // that this answer rests on.
        const bool ranOut = file_system::DescriptorsRanOut();
        const Error error = CannotOpenFile(path);
        if (ranOut)
            throw NoDescriptorsLeft(error);
        throw error;
    }
    const std::uint64_t size = file->Size();
    // Outside the try below, so a bad_alloc thrown by the callback is not turned into
    // FileTooLarge.
    if (sized)
        sized(size);

    // On huge pages: a converted image made from it is allocated there too.
    ByteBuffer bytes = HugePageBuffer();
    try {
        // A file of exactly 8 MiB is read as four 2 MiB blocks by up to four readers; one byte
        // less goes through ReadAll.
        const bool read = size >= ReadInPartsFrom ? ReadInParts(*file, size, bytes, ReadParts)
                                                  : ReadAll(*file, size, bytes);
        if (!read)
            throw CannotOpenFile(path);
    } catch (const std::bad_alloc&) {
        // Tells the size taken at opening, even when later growth of the file used up the memory.
        throw FileTooLarge(path, size);
    } catch (const std::length_error&) {
        throw FileTooLarge(path, size);
    }
    return bytes;
}
