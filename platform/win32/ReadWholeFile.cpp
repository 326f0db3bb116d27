/*
 * Reads a disk file into memory in one call, or throws an Exception that names the path. The path
 * is widened, the file opened and checked, its size taken, and the bytes then pulled by ReadAll
 * through a small ByteSource over the open handle. A replaceable hook, shared by the whole
 * process, runs between the size query and the first read.
 */
#include "ReadWholeFile.h"

#include "Exception.h"
#include "FileHandle.h"
#include "ReadAll.h"
#include "WidePath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <windows.h>

namespace {

// ReadFile takes a 32-bit count: larger requests go in several calls.
constexpr std::size_t ReadChunk = std::size_t{1} << 30;

// Built on first use and empty until set; the reference lets the setter replace the stored
// function itself.
std::function<void(const std::string&)>& beforeReadHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Borrows the handle, so the FileHandle it came from must outlive it.
class FileReader : public ByteSource {
public:
    explicit FileReader(HANDLE file) : file_(file) {}

    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override
    {
        DWORD got = 0;
        // Without the cap, a request of exactly 4 GiB would become 0 in the cast and look like the
        // end of the file. A 3 GiB request yields at most 1 GiB here.
        if (!::ReadFile(file_, buffer, DWORD(std::min(size, ReadChunk)), &got, nullptr))
            return -1;
        return std::ptrdiff_t(got);
    }

private:
    HANDLE file_;
};

Exception cannotOpen(const std::string& path)
{
    return Exception("Cannot open file " + path);
}

Exception tooLarge(const std::string& path, std::uint64_t size)
{
    return Exception("Not enough memory to open file " + path + " (" + std::to_string(size)
                     + " bytes)");
}

// A file on disk, not a folder, device, console or pipe.
[[nodiscard]] bool isDiskFile(HANDLE file)
{
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    // A failed query counts as not a disk file.
    return ::GetFileInformationByHandle(file, &info) != 0
        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

ByteBuffer ReadWholeFile(const std::string& path)
{
    const std::optional<std::wstring> widePath = WidePathFromUtf8(path);
    if (!widePath)
        throw cannotOpen(path);
    // No sharing: a file that another program holds open, for writing above
    // all, is not read while it may change.
    FileHandle file(::CreateFileW(widePath->c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsOpen() || !isDiskFile(file.Get()))
        throw cannotOpen(path);

    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0)
        throw cannotOpen(path);
    const auto reportedSize = std::uint64_t(size.QuadPart);

    if (beforeReadHook())
        beforeReadHook()(path);

    ByteBuffer bytes;
    FileReader reader(file.Get());
    try {
        if (!ReadAll(reader, reportedSize, bytes))
            throw cannotOpen(path);
    } catch (const std::bad_alloc&) {
        // The reported size goes into the message, since the buffer could not be made.
        throw tooLarge(path, reportedSize);
    } catch (const std::length_error&) {
        throw tooLarge(path, reportedSize);
    }
    return bytes;
}

void SetBeforeReadHookForTesting(std::function<void(const std::string& path)> hook)
{
    // An empty function turns the hook off.
    beforeReadHook() = std::move(hook);
}
