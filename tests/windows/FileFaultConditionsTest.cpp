// Fault rows that need conditions of their own, each run by its own CTest
// entry: another user than root (as root Wine ignores the read-only attribute
// and every access right), and a disk that fills up mid-write.
#include "FileOutcome.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <windows.h>
#include <sddl.h> // after windows.h, which it needs

namespace {

const Bytes OldBytes = pattern(1000, 7);

// Gives `path` the access rights of a security descriptor in SDDL form.
[[nodiscard]] bool setAccess(const std::wstring& path, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        return false;
    const bool set = ::SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor) != 0;
    ::LocalFree(descriptor);
    return set;
}

// Nobody may do anything with it; everyone may only list and read it.
constexpr const wchar_t* NoAccess = L"D:P";
constexpr const wchar_t* ReadOnlyAccess = L"D:P(A;OICI;GRGX;;;WD)";

// Whether this process may still open `path` for `access` (as root it may).
[[nodiscard]] bool mayOpen(const std::wstring& path, DWORD access)
{
    const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

// Whether this process may still create a file in `folder` (as root it may).
[[nodiscard]] bool mayCreateIn(const std::wstring& folder)
{
    const HANDLE handle = ::CreateFileW((folder + L"\\probe").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

constexpr const wchar_t* FullAccess = L"D:(A;OICI;GA;;;WD)";

// ------------------------------------------------------- as another user

enum class Command { Open, Save };

struct UserRow {
    const char* name;
    Command command;
    std::wstring folder; // where the target is, inside the test's folder ("" for there)
    std::wstring file;   // the target, inside `folder`
    // Makes the target; a reason in `skip` when the condition cannot be made.
    std::function<void(const TestFolder& folder, std::string& skip)> prepare;
    std::string messageStart;
};

void PrintTo(const UserRow& row, std::ostream* out) { *out << row.name; }

const UserRow UserRows[] = {
    {"OpenUnreadableFile", Command::Open, L"", L"secret.lub",
     [](const TestFolder& folder, std::string& skip) {
         folder.Write(L"secret.lub", OldBytes);
         if (!setAccess(folder.WidePath(L"secret.lub"), NoAccess))
             skip = "cannot take the access rights away";
         else if (mayOpen(folder.WidePath(L"secret.lub"), GENERIC_READ))
             skip = "the file stays readable: run this as another user than root";
     },
     "Cannot open file "},
    {"SaveOntoReadOnlyFile", Command::Save, L"", L"old.lub",
     [](const TestFolder& folder, std::string& skip) {
         folder.Write(L"old.lub", OldBytes);
         if (!::SetFileAttributesW(folder.WidePath(L"old.lub").c_str(), FILE_ATTRIBUTE_READONLY))
             skip = "cannot make the file read-only";
         else if (mayOpen(folder.WidePath(L"old.lub"), GENERIC_WRITE))
             skip = "the file stays writable: run this as another user than root";
     },
     "Cannot create file "},
    {"SaveIntoFolderWithoutWriteAccess", Command::Save, L"closed", L"old.lub",
     [](const TestFolder& folder, std::string& skip) {
         folder.MakeFolder(L"closed");
         folder.Write(L"closed\\old.lub", OldBytes);
         if (!setAccess(folder.WidePath(L"closed"), ReadOnlyAccess))
             skip = "cannot take the write access away";
         else if (mayCreateIn(folder.WidePath(L"closed")))
             skip = "the folder stays writable: run this as another user than root";
     },
     "Cannot create file "},
};

class AnotherUser : public testing::TestWithParam<UserRow> {};

TEST_P(AnotherUser, IsRefusedAndChangesNothing)
{
    const UserRow& row = GetParam();
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    std::string skip;
    row.prepare(folder, skip);
    const std::wstring target = row.folder.empty() ? row.file : row.folder + L"\\" + row.file;
    const auto restoreAccess = [&] {
        ::SetFileAttributesW(folder.WidePath(target).c_str(), FILE_ATTRIBUTE_NORMAL);
        (void)setAccess(folder.WidePath(target), FullAccess);
        if (!row.folder.empty())
            (void)setAccess(folder.WidePath(row.folder), FullAccess);
    };
    if (!skip.empty()) {
        restoreAccess();
        GTEST_SKIP() << skip;
    }
    const std::string path = folder.Path(target);

    std::string message;
    if (row.command == Command::Open) {
        const ReadOutcome outcome = ReadOutcomeOf(path);
        EXPECT_FALSE(outcome.bytes);
        message = outcome.message;
    } else {
        message = SaveOutcomeOf(path, TextModeBytes);
    }
    EXPECT_EQ(message, row.messageStart + path);

    // With the rights restored: no temporary file beside the target, and a
    // target not saved over keeps its bytes. (Wine gives the owner of a file
    // with no rights none back, so an unreadable file stays so.)
    restoreAccess();
    const TestFolder::Snapshot after = folder.Contents(row.folder);
    EXPECT_EQ(after.size(), 1u) << Describe(after);
    ASSERT_TRUE(after.contains(row.file)) << Describe(after);
    if (row.command == Command::Save) {
        EXPECT_TRUE(after.at(row.file).bytes == OldBytes) << "the old file was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AnotherUser, testing::ValuesIn(UserRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------- a small disk

// TARNWICK_SMALL_DISK names a 32 KiB disk (tests/windows/run-on-small-disk.sh).
[[nodiscard]] std::wstring smallDisk()
{
    const wchar_t* folder = _wgetenv(L"TARNWICK_SMALL_DISK");
    return folder == nullptr ? std::wstring() : std::wstring(folder);
}

struct DiskRow {
    const char* name;
    bool oldFile;   // an old file to replace is there
    std::size_t size;
    bool fits;
};

void PrintTo(const DiskRow& row, std::ostream* out) { *out << row.name; }

const DiskRow DiskRows[] = {
    {"ReplacingFillsTheDisk", true, 64 * 1024, false},
    {"NewFileFillsTheDisk", false, 64 * 1024, false},
    {"ReplacingFits", true, 4 * 1024, true},
};

class SmallDisk : public testing::TestWithParam<DiskRow> {};

TEST_P(SmallDisk, SavesWholeOrKeepsTheOldFile)
{
    const DiskRow& row = GetParam();
    if (smallDisk().empty())
        GTEST_SKIP() << "no small disk: run through tests/windows/run-on-small-disk.sh";
    TestFolder folder(smallDisk());
    ASSERT_TRUE(folder.IsMade());
    if (row.oldFile)
        folder.Write(L"old.lub", OldBytes);
    TestFolder::Snapshot expected = folder.Contents();
    const Bytes bytes = pattern(row.size, 11);

    const std::string message = SaveOutcomeOf(folder.Path(L"old.lub"), bytes);

    if (row.fits) {
        EXPECT_EQ(message, "");
        expected[L"old.lub"] = {false, bytes};
    } else {
        EXPECT_EQ(message, "Stream write error");
    }
    const TestFolder::Snapshot after = folder.Contents();
    EXPECT_EQ(after, expected) << "expected " << Describe(expected) << "\nfound " << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(Table, SmallDisk, testing::ValuesIn(DiskRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// ------------------------------------------------ through a Unix link

namespace {

// A link stays a link: its file gets the bytes. Wine shows a Unix symbolic
// link as a plain file, not as a reparse point.
TEST(UnixLink, SaveWritesThroughTheLink)
{
    const wchar_t* folder = _wgetenv(L"TARNWICK_LINK_FOLDER");
    if (folder == nullptr)
        GTEST_SKIP() << "no link: run through tests/windows/run-with-unix-links.sh";
    const std::string base = Utf8(folder);
    EXPECT_EQ(SaveOutcomeOf(base + "\\link.lub", TextModeBytes), "");
    const ReadOutcome real = ReadOutcomeOf(base + "\\real.lub");
    ASSERT_TRUE(real.bytes) << real.message;
    EXPECT_TRUE(*real.bytes == TextModeBytes) << "the link's file kept its old bytes";
}

} // namespace
