// Saving many files at once on Windows: nothing changes before the commit,
// a file that cannot take its new bytes is named, and each target ends with
// whole bytes, its old ones or its new ones.
#include "Error.h"
#include "FileOutcome.h"
#include "HeldHandle.h"
#include "SaveBatch.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

template <class Call>
std::string messageOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.Message();
    }
    return {};
}

// The messages of the files that CommitEach could not put in place, one a line.
std::string commit(SaveBatch& batch)
{
    std::string messages;
    batch.CommitEach([&](std::size_t, const Error& error) {
        messages += (messages.empty() ? "" : "\n") + error.Message();
    });
    return messages;
}

Bytes oldBytes(int i) { return pattern(100 + std::size_t(i), 1000 + std::uint32_t(i)); }
Bytes newBytes(int i) { return pattern(3000 + std::size_t(i), 2000 + std::uint32_t(i)); }
std::wstring name(int i) { return L"file" + std::to_wstring(i) + L".lub"; }

TEST(SaveBatch, CommitReplacesEveryFileAndLeavesNothingBehind)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    TestFolder::Snapshot expected;
    {
        SaveBatch batch;
        for (int i = 0; i < 3; ++i) {
            const std::string path = folder.Write(name(i), oldBytes(i));
            ASSERT_EQ(messageOf([&] { batch.Add(path, newBytes(i)); }), "");
            expected[name(i)] = {false, newBytes(i)};
        }
        ASSERT_EQ(messageOf([&] { batch.Add(folder.Path(L"fresh.lub"), newBytes(9)); }), "");
        expected[L"fresh.lub"] = {false, newBytes(9)};
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(folder.Read(name(i)) == oldBytes(i)) << "changed before the commit";
        EXPECT_FALSE(folder.Read(L"fresh.lub")) << "a new name appeared before the commit";
        EXPECT_EQ(commit(batch), "");
    }
    EXPECT_EQ(folder.Contents(), expected) << Describe(folder.Contents());
}

TEST(SaveBatch, DroppedBeforeCommitLeavesTheOldFiles)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Write(name(0), oldBytes(0));
    const TestFolder::Snapshot before = folder.Contents();
    {
        SaveBatch batch;
        batch.Add(path, newBytes(0));
        batch.Add(folder.Path(L"fresh.lub"), newBytes(1));
    }
    EXPECT_EQ(folder.Contents(), before) << Describe(folder.Contents());
}

// The second target is held open by another program that does not share
// its deletion: it keeps its old bytes and is named; the first and the third
// are new, and no temporary file stays.
TEST(SaveBatch, TargetHeldOpenIsNamedAndTheOthersAreWhole)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    std::string paths[3];
    for (int i = 0; i < 3; ++i)
        paths[i] = folder.Write(name(i), oldBytes(i));
    SaveBatch batch;
    for (int i = 0; i < 3; ++i)
        batch.Add(paths[i], newBytes(i));
    const auto held = OpenAsAnotherProgram(folder.WidePath(name(1)), GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(held);

    EXPECT_EQ(commit(batch), "Cannot create file " + paths[1]);
    held->Close();
    const TestFolder::Snapshot expected {{name(0), {false, newBytes(0)}},
                                         {name(1), {false, oldBytes(1)}},
                                         {name(2), {false, newBytes(2)}}};
    EXPECT_EQ(folder.Contents(), expected) << Describe(folder.Contents());
}

} // namespace
