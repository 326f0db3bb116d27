// The file operations of saving and reading on Win32. Wide paths and the
// Win32 calls throughout: the C runtime's file calls would translate line ends.
#include "FileSystem.h"

#include "FileHandle.h"
#include "TemporaryName.h"
#include "WidePath.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace file_system {
namespace {

// What the replacement takes over from the file it replaces.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
    | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// ReadFile takes a 32-bit count: larger requests go in several calls.
constexpr std::size_t ReadChunk = std::size_t{1} << 30;

// One WriteFile; a call that writes fewer bytes than asked counts as a
// failure (a full disk may report success for part of a block).
std::ptrdiff_t writeSome(HANDLE file, std::span<const std::uint8_t> bytes)
{
    const auto want = DWORD(std::min(bytes.size(), MaxWrite));
    DWORD wrote = 0;
    if (!::WriteFile(file, bytes.data(), want, &wrote, nullptr))
        return -1;
    if (wrote != want) {
        ::SetLastError(ERROR_DISK_FULL);
        return -1;
    }
    return std::ptrdiff_t(wrote);
}

// A device or pipe, written as it is.
class DeviceFile : public Output {
public:
    explicit DeviceFile(HANDLE handle) : handle_(handle) {}
    [[nodiscard]] bool IsOpen() const { return handle_.IsOpen(); }
    std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) override { return writeSome(handle_.Get(), bytes); }
    bool Close() override { return handle_.Close(); }

private:
    FileHandle handle_;
};

class TemporaryFile : public Temporary {
public:
    TemporaryFile(std::wstring path, std::wstring target, HANDLE handle)
        : path_(std::move(path)), target_(std::move(target)), handle_(handle)
    {
        BY_HANDLE_FILE_INFORMATION info {};
        if (::GetFileInformationByHandle(handle_.Get(), &info))
            volume_ = info.dwVolumeSerialNumber;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() override
    {
        (void)Close();
        if (!replaced_)
            ::DeleteFileW(path_.c_str());
    }

    std::ptrdiff_t Write(std::span<const std::uint8_t> bytes) override
    {
        return handle_.IsOpen() ? writeSome(handle_.Get(), bytes) : -1;
    }

    bool Close() override
    {
        if (handle_.IsOpen())
            closeFailed_ = !handle_.Close();
        return !closeFailed_;
    }

    bool Flush() override
    {
        if (handle_.IsOpen())
            return ::FlushFileBuffers(handle_.Get()) != 0;
        FileHandle again(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        return again.IsOpen() && ::FlushFileBuffers(again.Get()) != 0 && again.Close() && !closeFailed_;
    }

    std::uint64_t Volume() const override { return volume_; }

    // Windows has no call that starts a range's writeback without waiting
    // for it: left to the flush.
    void StartWriteback(std::uint64_t /*offset*/, std::uint64_t /*length*/) override {}

    // MoveFileExW, not ReplaceFileW: ReplaceFileW would keep the replaced
    // file's attributes and access rights, but it is not one step (Wine makes
    // it two renames, and Windows documents failures that leave no file under
    // the target's name), so a failure could lose the old file. The
    // temporary file is given the attributes and access rights instead.
    // The move is written through either way: `flushFolder` asks nothing more here.
    Replaced Replace(bool /*flushFolder*/) override
    {
        if (!Close())
            return Replaced::Failed;
        // Fails when the target is in use without sharing its deletion, or
        // access is denied: the new file cannot take its name.
        if (!::MoveFileExW(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return Replaced::Refused;
        replaced_ = true;
        return Replaced::Done;
    }

private:
    std::wstring path_;
    std::wstring target_;
    FileHandle handle_;
    std::uint64_t volume_ = 0;
    bool closeFailed_ = false;
    bool replaced_ = false;
};

// The access rights (the DACL) of an existing file, as a self-relative
// security descriptor; empty when they cannot be read.
std::vector<std::uint8_t> accessRightsOf(const std::wstring& path)
{
    DWORD needed = 0;
    (void)::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<std::uint8_t> descriptor(needed);
    if (!::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed))
        return {};
    return descriptor;
}

class FileTarget : public Target {
public:
    FileTarget(Kind kind, std::wstring file = {}, DWORD attributes = FILE_ATTRIBUTE_NORMAL,
               std::vector<std::uint8_t> accessRights = {})
        : kind_(kind), file_(std::move(file)), attributes_(attributes), accessRights_(std::move(accessRights))
    {
    }

    Kind What() const override { return kind_; }

    std::unique_ptr<Output> OpenInPlace() const override
    {
        auto device = std::make_unique<DeviceFile>(
            ::CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!device->IsOpen())
            return nullptr;
        return device;
    }

    std::unique_ptr<Temporary> CreateTemporary() const override
    {
        const std::wstring folder = FolderOf(file_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::wstring path = folder + TemporaryName(L'~');
            const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                              attributes_, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                // The replaced file's access rights, where the system lets
                // them be given; otherwise those the folder hands down.
                if (!accessRights_.empty())
                    (void)::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION,
                                                    PSECURITY_DESCRIPTOR(accessRights_.data()));
                return std::make_unique<TemporaryFile>(std::move(path), file_, file);
            }
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                break;
        }
        return nullptr;
    }

    // Nothing here lists its temporaries for a stop's cleanup.
    std::unique_ptr<Temporary> CreateUnlisted() const override { return CreateTemporary(); }

private:
    Kind kind_;
    std::wstring file_;
    DWORD attributes_;
    std::vector<std::uint8_t> accessRights_;
};

// The file a symbolic link (a reparse point) leads to, by its full name;
// none when it leads nowhere.
std::optional<std::wstring> finalPathOf(const std::wstring& path)
{
    FileHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsOpen())
        return std::nullopt;
    const DWORD needed = ::GetFinalPathNameByHandleW(file.Get(), nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0)
        return std::nullopt;
    std::wstring final(needed, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(file.Get(), final.data(), needed, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= needed)
        return std::nullopt;
    final.resize(length);
    return final;
}

// What a symbolic link names, read from the link itself: for a link that
// leads to no file. Relative names count from the link's folder.
std::optional<std::wstring> symbolicLinkTargetOf(const std::wstring& link)
{
    // The layout of a symbolic link's reparse data (REPARSE_DATA_BUFFER).
    struct SymbolicLinkData {
        DWORD tag;
        WORD dataLength;
        WORD reserved;
        WORD substituteOffset;
        WORD substituteLength;
        WORD printOffset;
        WORD printLength;
        ULONG flags;
        WCHAR names[1];
    };
    constexpr DWORD SymbolicLinkTag = 0xA000000C; // IO_REPARSE_TAG_SYMLINK
    constexpr ULONG Relative = 1;                 // SYMLINK_FLAG_RELATIVE
    constexpr DWORD GetReparsePoint = 0x000900A8; // FSCTL_GET_REPARSE_POINT
    FileHandle file(::CreateFileW(link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen())
        return std::nullopt;
    std::vector<std::uint8_t> buffer(16 * 1024); // MAXIMUM_REPARSE_DATA_BUFFER_SIZE
    DWORD got = 0;
    if (!::DeviceIoControl(file.Get(), GetReparsePoint, nullptr, 0, buffer.data(), DWORD(buffer.size()), &got,
                           nullptr)
        || got < offsetof(SymbolicLinkData, names))
        return std::nullopt;
    SymbolicLinkData data {};
    std::memcpy(&data, buffer.data(), offsetof(SymbolicLinkData, names));
    const std::size_t start = offsetof(SymbolicLinkData, names) + data.printOffset;
    if (data.tag != SymbolicLinkTag || data.printLength == 0 || start + data.printLength > got)
        return std::nullopt;
    std::wstring target(data.printLength / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), buffer.data() + start, target.size() * sizeof(wchar_t));
    if ((data.flags & Relative) != 0)
        target = FolderOf(link) + target;
    return target;
}

class InputFile : public Input {
public:
    InputFile(HANDLE file, std::uint64_t size) : file_(file), size_(size) {}

    std::uint64_t Size() const override { return size_; }

    std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override
    {
        DWORD got = 0;
        if (!::ReadFile(file_.Get(), buffer, DWORD(std::min(size, ReadChunk)), &got, nullptr))
            return -1;
        return std::ptrdiff_t(got);
    }

    // With an offset of its own: the end of the file is ERROR_HANDLE_EOF.
    std::ptrdiff_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override
    {
        OVERLAPPED at {};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD got = 0;
        if (!::ReadFile(file_.Get(), buffer, DWORD(std::min(size, ReadChunk)), &got, &at))
            return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
        return std::ptrdiff_t(got);
    }

private:
    FileHandle file_;
    std::uint64_t size_;
};

// A file on disk, not a folder, device, console or pipe.
[[nodiscard]] bool isDiskFile(HANDLE file)
{
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    return ::GetFileInformationByHandle(file, &info) != 0
        && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

std::unique_ptr<Target> FindTarget(const std::string& path)
{
    const std::optional<std::wstring> widePath = WidePathFromUtf8(path);
    if (!widePath) {
        ::SetLastError(ERROR_INVALID_NAME);
        return std::make_unique<FileTarget>(Target::Kind::Refused);
    }
    if (NamesDevice(*widePath))
        return std::make_unique<FileTarget>(Target::Kind::InPlace, *widePath);

    // A link or junction stays: the file it leads to is the one replaced.
    // Every existing target is looked up by its final name, since Wine shows
    // a Unix link as a plain file rather than as a reparse point.
    std::wstring file = *widePath;
    DWORD existing = ::GetFileAttributesW(file.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if (const std::optional<std::wstring> final = finalPathOf(file)) {
            file = *final;
            existing = ::GetFileAttributesW(file.c_str());
        } else if ((existing & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // A link to no file yet: that file is created.
            if (const std::optional<std::wstring> target = symbolicLinkTargetOf(file)) {
                file = *target;
                existing = ::GetFileAttributesW(file.c_str());
            }
        }
    }
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (existing != INVALID_FILE_ATTRIBUTES) {
        // Windows replaces neither a folder nor a read-only file.
        if ((existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
            ::SetLastError(ERROR_ACCESS_DENIED); // what writing it would give
            return std::make_unique<FileTarget>(Target::Kind::Refused);
        }
        if ((existing & KeptAttributes) != 0)
            attributes = existing & KeptAttributes;
    }
    std::vector<std::uint8_t> accessRights;
    if (existing != INVALID_FILE_ATTRIBUTES)
        accessRights = accessRightsOf(file);
    return std::make_unique<FileTarget>(Target::Kind::Replace, file, attributes, std::move(accessRights));
}

void FlushAll(std::span<Temporary* const> files, const std::function<void(std::size_t)>& failed)
{
    // Windows flushes one file at a time.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i]->Flush())
            failed(i);
}

std::unique_ptr<Input> OpenRegularFile(const std::string& path)
{
    const std::optional<std::wstring> widePath = WidePathFromUtf8(path);
    if (!widePath) {
        ::SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    // Others may read it too, but no one may write it while it is read: a
    // file another program holds open for writing is refused.
    FileHandle file(::CreateFileW(widePath->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsOpen())
        return nullptr;
    if (!isDiskFile(file.Get())) {
        // A device or a pipe opens fine: no call failed, so there is no system reason.
        file.Close();
        ::SetLastError(ERROR_SUCCESS);
        return nullptr;
    }
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0) {
        const DWORD reason = ::GetLastError();
        file.Close();
        ::SetLastError(reason);
        return nullptr;
    }
    const HANDLE handle = file.Get();
    auto input = std::make_unique<InputFile>(handle, std::uint64_t(size.QuadPart));
    (void)file.Release();
    return input;
}

} // namespace file_system
