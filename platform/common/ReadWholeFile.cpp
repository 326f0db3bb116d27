// The whole-file read, written once over the file system of the platform.
#include "ReadWholeFile.h"

#include "FileMessages.h"
#include "FileSystem.h"
#include "ReadAll.h"
#include "ReadWholeFileHook.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// The static is built at the first call, and the reader and the setter both reach the same object
// through this reference.
std::function<void(const std::string&)>& beforeReadHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

} // namespace

ByteBuffer ReadWholeFile(const std::string& path)
{
    const std::unique_ptr<file_system::Input> file = file_system::OpenForReading(path);
    if (!file)
        throw CannotOpenFile(path);
    const std::uint64_t size = file->Size();

    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (beforeReadHook())
        beforeReadHook()(path);

    ByteBuffer bytes;
    // A size too big for memory (bad_alloc) and one beyond what a container can hold
    // (length_error) end in the same message, which names the size.
    try {
        if (!ReadAll(*file, size, bytes))
            throw CannotOpenFile(path);
    } catch (const std::bad_alloc&) {
        throw FileTooLarge(path, size);
    } catch (const std::length_error&) {
        throw FileTooLarge(path, size);
    }
    return bytes;
}

void SetBeforeReadHookForTesting(std::function<void(const std::string& path)> hook)
{
    beforeReadHook() = std::move(hook);
}
