// Whole-file reading and saving on Windows beyond the fault table: bytes that
// survive a round trip, the no-sharing read, a file larger than memory, and
// a pipe written in place.
#include "ChangingRead.h"
#include "FileOutcome.h"
#include "HeldHandle.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>
#include <sddl.h> // after windows.h, which it needs

namespace {

struct RoundTripRow {
    const char* name;
    Bytes bytes;
};

void PrintTo(const RoundTripRow& row, std::ostream* out) { *out << row.name; }

class RoundTrip : public testing::TestWithParam<RoundTripRow> {};

// Saved, read back and saved again: the same bytes on disk each time, and one
// file in the folder.
TEST_P(RoundTrip, SaveReadSaveKeepsEveryByte)
{
    const Bytes& bytes = GetParam().bytes;
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Path(L"out.lub");

    ASSERT_EQ(SaveOutcomeOf(path, bytes), "");
    EXPECT_TRUE(folder.Read(L"out.lub") == bytes) << "first save";
    const ReadOutcome read = ReadOutcomeOf(path);
    ASSERT_TRUE(read.bytes) << read.message;
    EXPECT_TRUE(*read.bytes == bytes) << "read back";
    ASSERT_EQ(SaveOutcomeOf(path, *read.bytes), "");
    EXPECT_TRUE(folder.Read(L"out.lub") == bytes) << "second save";
    EXPECT_EQ(folder.Contents().size(), 1u) << Describe(folder.Contents());
}

INSTANTIATE_TEST_SUITE_P(Bytes, RoundTrip,
                         testing::Values(RoundTripRow{"TextModeBytes", TextModeBytes},
                                         RoundTripRow{"EveryByteValue", EveryByteValue()},
                                         RoundTripRow{"OnlyCtrlZ", Bytes{0x1A}},
                                         RoundTripRow{"SeveralMebibytes", pattern(5 * 1024 * 1024 + 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadWholeFileHook : public testing::Test {
protected:
    ~ReadWholeFileHook() override { SetBeforeReadHookForTesting(nullptr); }
};

// Between taking the size and reading, no other handle can open the file for
// writing: the bytes read are the bytes that were sized.
TEST_F(ReadWholeFileHook, NoOtherHandleWritesWhileReading)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Write(L"in.lub", TextModeBytes);
    bool hookRan = false;
    DWORD openError = 0;
    SetBeforeReadHookForTesting([&](const std::string& hookPath) {
        hookRan = true;
        EXPECT_EQ(hookPath, path);
        const auto writer = OpenAsAnotherProgram(folder.WidePath(L"in.lub"), GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        openError = writer ? 0 : ::GetLastError();
    });

    const ReadOutcome outcome = ReadOutcomeOf(path);

    EXPECT_TRUE(hookRan);
    EXPECT_EQ(openError, DWORD(ERROR_SHARING_VIOLATION));
    ASSERT_TRUE(outcome.bytes) << outcome.message;
    EXPECT_TRUE(*outcome.bytes == TextModeBytes);
}

// Under Wine on a Linux that overcommits memory without limit, an allocation
// beyond memory would succeed and be filled: nothing to learn, much to lose.
bool memoryIsOvercommittedWithoutLimit()
{
    const HANDLE file = ::CreateFileW(L"Z:\\proc\\sys\\vm\\overcommit_memory", GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char mode = 0;
    DWORD got = 0;
    const bool read = ::ReadFile(file, &mode, 1, &got, nullptr) && got == 1;
    ::CloseHandle(file);
    return read && mode == '1';
}

// A sparse file far larger than memory: refused with its own message, not a
// crash, and without reading terabytes.
TEST(ReadWholeFile, FileLargerThanMemory)
{
    if (memoryIsOvercommittedWithoutLimit())
        GTEST_SKIP() << "memory is overcommitted without limit here";
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Write(L"huge.lub", {});
    // Four times what memory and page file hold together (no less than
    // 64 GiB): beyond any commit limit, and quick for Wine to refuse.
    MEMORYSTATUSEX memory {};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(::GlobalMemoryStatusEx(&memory));
    const auto Size = std::int64_t(std::max<DWORDLONG>(memory.ullTotalPageFile * 4, DWORDLONG(64) << 30));
    {
        const auto file = OpenAsAnotherProgram(folder.WidePath(L"huge.lub"), GENERIC_WRITE, 0);
        ASSERT_TRUE(file);
        LARGE_INTEGER end {};
        end.QuadPart = Size;
        if (!::SetFilePointerEx(file->Get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file->Get()))
            GTEST_SKIP() << "this file system holds no sparse file that large";
    }

    const ReadOutcome outcome = ReadOutcomeOf(path);

    EXPECT_FALSE(outcome.bytes);
    EXPECT_EQ(outcome.message,
              "Not enough memory to open file " + path + " (" + std::to_string(Size) + " bytes)");
}

// The access rights of `path` in SDDL form; empty when they cannot be read.
std::wstring accessRightsOf(const std::wstring& path)
{
    DWORD needed = 0;
    (void)::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<std::uint8_t> descriptor(needed);
    if (needed == 0
        || !::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed))
        return {};
    wchar_t* text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                                DACL_SECURITY_INFORMATION, &text, nullptr))
        return {};
    std::wstring sddl(text);
    ::LocalFree(text);
    return sddl;
}

// A replaced file keeps access rights of its own, not those its folder
// would give a new file.
TEST(SaveBytesToFile, ReplacedFileKeepsItsAccessRights)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Write(L"kept.lub", TextModeBytes);
    const std::wstring widePath = folder.WidePath(L"kept.lub");
    PSECURITY_DESCRIPTOR own = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)(A;;FR;;;BU)",
                                                                       SDDL_REVISION_1, &own, nullptr));
    const bool set = ::SetFileSecurityW(widePath.c_str(), DACL_SECURITY_INFORMATION, own) != 0;
    ::LocalFree(own);
    ASSERT_TRUE(set);
    const std::wstring before = accessRightsOf(widePath);
    ASSERT_FALSE(before.empty());

    ASSERT_EQ(SaveOutcomeOf(path, EveryByteValue()), "");

    EXPECT_TRUE(folder.Read(L"kept.lub") == EveryByteValue());
    EXPECT_EQ(Utf8(accessRightsOf(widePath)), Utf8(before));
}

// A pipe is a device, not a file to replace: its reader gets the bytes.
TEST(SaveBytesToFile, WritesIntoANamedPipe)
{
    const std::wstring name = UniquePipeName();
    const auto server = MakePipeServer(name, PIPE_ACCESS_INBOUND);
    ASSERT_TRUE(server);

    EXPECT_EQ(SaveOutcomeOf(Utf8(name), TextModeBytes), "");

    Bytes received(TextModeBytes.size() + 1);
    DWORD got = 0;
    ASSERT_TRUE(::ReadFile(server->Get(), received.data(), DWORD(received.size()), &got, nullptr));
    received.resize(got);
    EXPECT_TRUE(received == TextModeBytes);
}

// A pipe with no server is a device that cannot be opened.
TEST(SaveBytesToFile, PipeWithoutServerCannotBeCreated)
{
    const std::string path = Utf8(UniquePipeName());
    EXPECT_EQ(SaveOutcomeOf(path, TextModeBytes), "Cannot create file " + path);
}

} // namespace
