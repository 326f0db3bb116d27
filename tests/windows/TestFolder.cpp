/*
 * Gives a test its own randomly named folder, plus direct Win32 calls to fill it, read it back and
 * list it. The constructor sets folder_ only once the folder exists, and the destructor uses that
 * to decide whether there is a tree to remove. Names passed to the methods are relative to
 * folder_, and WidePath turns them into full paths. Setup failures are reported as non-fatal test
 * failures, so a test checks IsMade before going on, while a failed Read is an ordinary result
 * that Contents records and Describe prints.
 */
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <windows.h>

namespace {

// Owns one file handle and closes it at the end of the scope. Copying is deleted because two
// owners would close the same handle twice. The empty value is INVALID_HANDLE_VALUE, which
// CreateFileW returns on failure, not null.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    [[nodiscard]] HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// Collects the whole listing and closes the search before returning, so removeTree deletes entries
// with no search open on their folder. A folder that cannot be listed gives an empty vector.
std::vector<WIN32_FIND_DATAW> entriesOf(const std::wstring& folder)
{
    std::vector<WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW found {};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(found);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

// Works depth first, because RemoveDirectoryW only takes an empty folder. The attributes are reset
// first since DeleteFileW refuses a read-only file. Failures are ignored, so whatever cannot be
// deleted stays behind.
void removeTree(const std::wstring& path)
{
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        for (const WIN32_FIND_DATAW& entry : entriesOf(path))
            removeTree(path + L"\\" + entry.cFileName);
        ::RemoveDirectoryW(path.c_str());
    } else {
        ::DeleteFileW(path.c_str());
    }
}

} // namespace

std::string Utf8(const std::wstring& text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    // The first call only measures. With an explicit length no terminator is counted: the single
    // unit U+0424 gives needed = 2, exactly the size of the result.
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string utf8(std::size_t(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), needed, nullptr,
                          nullptr);
    return utf8;
}

TestFolder::TestFolder(const std::wstring& base)
{
    std::wstring parent = base;
    if (parent.empty()) {
        wchar_t temp[MAX_PATH + 1] {};
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
        parent.assign(temp, length);
    }
    // GetTempPathW already ends its path with a backslash; a `base` from the caller may not.
    if (!parent.empty() && parent.back() != L'\\')
        parent += L'\\';
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = parent + L"tarnwick-test-" + std::to_wstring(seed());
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            folder_ = candidate;
            return;
        }
        // Only a name already taken is worth another random number. Any other error, such as a
        // missing parent, would repeat, so the loop ends and folder_ stays empty.
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    ADD_FAILURE() << "cannot make a temporary folder in " << Utf8(parent);
}

TestFolder::~TestFolder()
{
    if (!folder_.empty())
        removeTree(folder_);
}

std::wstring TestFolder::WidePath(const std::wstring& name) const
{
    return folder_ + L"\\" + name;
}

std::string TestFolder::Path(const std::wstring& name) const
{
    return Utf8(WidePath(name));
}

std::string TestFolder::Write(const std::wstring& name, const Bytes& bytes) const
{
    // CREATE_NEW makes a second Write of the same name fail instead of replacing the file. The
    // handle closes on return, so the caller can open the path at once.
    const Handle file(::CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD wrote = 0;
    if (file.Get() == INVALID_HANDLE_VALUE
        || !::WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &wrote, nullptr)
        || wrote != bytes.size())
        ADD_FAILURE() << "cannot write " << Path(name);
    return Path(name);
}

std::string TestFolder::MakeFolder(const std::wstring& name) const
{
    if (!::CreateDirectoryW(WidePath(name).c_str(), nullptr))
        ADD_FAILURE() << "cannot make the folder " << Path(name);
    return Path(name);
}

std::optional<Bytes> TestFolder::Read(const std::wstring& name) const
{
    // Sharing everything lets a test read a file that another handle still has open, provided that
    // handle shares reading. A folder cannot be opened with these flags, which is how it comes to
    // give nullopt.
    const Handle file(::CreateFileW(WidePath(name).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size {};
    if (file.Get() == INVALID_HANDLE_VALUE || !::GetFileSizeEx(file.Get(), &size))
        return std::nullopt;
    Bytes bytes(std::size_t(size.QuadPart));
    DWORD got = 0;
    // A short read counts as unreadable, so partial bytes are never compared. An empty file has
    // got = 0 and size 0 and gives empty bytes, not nullopt.
    if (!::ReadFile(file.Get(), bytes.data(), DWORD(bytes.size()), &got, nullptr)
        || got != bytes.size())
        return std::nullopt;
    return bytes;
}

TestFolder::Snapshot TestFolder::Contents(const std::wstring& inside) const
{
    Snapshot snapshot;
    // Read expects names relative to folder_: for `inside` "sub", the entry a.lub is read as
    // sub\a.lub but stored under a.lub. Deeper levels are not entered; a subfolder is just an
    // entry without bytes.
    const std::wstring prefix = inside.empty() ? std::wstring() : inside + L"\\";
    for (const WIN32_FIND_DATAW& entry : entriesOf(inside.empty() ? folder_ : WidePath(inside))) {
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        snapshot[entry.cFileName] = {isFolder, isFolder ? std::nullopt : Read(prefix + entry.cFileName)};
    }
    return snapshot;
}

// Gives one line in name order for failure messages, such as "a.lub (3 bytes); sub (folder); ".
std::string Describe(const TestFolder::Snapshot& snapshot)
{
    std::ostringstream out;
    for (const auto& [name, entry] : snapshot) {
        out << Utf8(name);
        if (entry.isFolder)
            out << " (folder)";
        else if (entry.bytes)
            out << " (" << entry.bytes->size() << " bytes)";
        else
            out << " (unreadable)";
        out << "; ";
    }
    return out.str();
}
