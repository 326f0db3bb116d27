#include "SaveToFile.h"

#include "Exception.h"
#include "FileHandle.h"
#include "WidePath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <windows.h>

namespace {

// WriteFile takes a 32-bit count: larger blocks go in several calls.
constexpr std::size_t WriteChunk = std::size_t{1} << 30;

// What the replacement takes over from the file it replaces.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
    | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

Exception cannotCreate(const std::string& path)
{
    return Exception("Cannot create file " + path);
}

Exception writeError()
{
    return Exception("Stream write error");
}

// Every byte to `file`; a call that writes fewer bytes than asked counts as a
// failure (a full disk may report success for part of a block).
[[nodiscard]] bool writeAll(HANDLE file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const auto want = DWORD(std::min(bytes.size(), WriteChunk));
        DWORD wrote = 0;
        if (!::WriteFile(file, bytes.data(), want, &wrote, nullptr) || wrote != want)
            return false;
        bytes = bytes.subspan(want);
    }
    return true;
}

// A device is not replaced by a file: it is written as it is.
void writeInPlace(const std::wstring& widePath, const std::string& path,
                  std::span<const std::uint8_t> bytes)
{
    FileHandle device(::CreateFileW(widePath.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!device.IsOpen())
        throw cannotCreate(path);
    const bool written = writeAll(device.Get(), bytes);
    if (!device.Close() || !written)
        throw writeError();
}

// The new file in the target's folder under a name no other file has;
// deleted again unless it took the target's place.
class TemporaryFile {
public:
    TemporaryFile(const std::wstring& target, DWORD attributes)
    {
        const std::wstring folder = FolderOf(target);
        const std::wstring name = FileNameOf(target);
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && !handle_.IsOpen(); ++attempt) {
            path_ = folder + L"~" + name + L"." + std::to_wstring(random() % 1000000000u) + L".tmp";
            const HANDLE file = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              attributes, nullptr);
            const DWORD error = ::GetLastError();
            handle_.Reset(file);
            if (!handle_.IsOpen() && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                break;
        }
        created_ = handle_.IsOpen();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        handle_.Close();
        if (created_ && !committed_)
            ::DeleteFileW(path_.c_str());
    }

    [[nodiscard]] bool IsOpen() const { return handle_.IsOpen(); }
    [[nodiscard]] HANDLE Get() const { return handle_.Get(); }
    [[nodiscard]] bool Close() { return handle_.Close(); }

    // Puts the closed file in the target's place in one step, on disk when it returns.
    [[nodiscard]] bool CommitAs(const std::wstring& target)
    {
        committed_ = ::MoveFileExW(path_.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
            != 0;
        return committed_;
    }

private:
    std::wstring path_;
    FileHandle handle_;
    bool created_ = false; // only a file made here is ever deleted
    bool committed_ = false;
};

} // namespace

void SaveBytesToFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::optional<std::wstring> widePath = WidePathFromUtf8(path);
    if (!widePath)
        throw cannotCreate(path);
    if (NamesDevice(*widePath)) {
        writeInPlace(*widePath, path, bytes);
        return;
    }

    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD existing = ::GetFileAttributesW(widePath->c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        // Windows replaces neither a folder nor a read-only file.
        if ((existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
            throw cannotCreate(path);
        if ((existing & KeptAttributes) != 0)
            attributes = existing & KeptAttributes;
    }

    TemporaryFile file(*widePath, attributes);
    if (!file.IsOpen())
        throw cannotCreate(path);
    if (!writeAll(file.Get(), bytes) || !::FlushFileBuffers(file.Get()) || !file.Close())
        throw writeError();
    // Fails when the target is in use without sharing its deletion, or
    // access is denied: the new file cannot take its name.
    if (!file.CommitAs(*widePath))
        throw cannotCreate(path);
}
