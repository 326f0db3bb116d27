// The Win32 file access through one table of named rows per command: what
// each target gives, and that a failure leaves every file as it was with no
// temporary file behind.
#include "FileOutcome.h"
#include "HeldHandle.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <windows.h>

namespace {

// A prepared row. Whatever `held` owns stays open for as long as the Target lives, so the test
// must keep the Target until the command under test has returned. A non-empty `skip` means the
// condition could not be set up, and the row is skipped instead of failing.
struct Target {
    std::string path;
    HeldHandles held;
    std::string skip; // why the row cannot run here
};

using Prepare = std::function<Target(const TestFolder&)>;

// 1000 bytes, a length that no Replaced row writes, so an old file left in place cannot pass for
// the new one. It has to be defined above the tables, which copy it while the file's globals are
// initialised in order of definition.
const Bytes OldBytes = pattern(1000, 7);

// A message as an Exception carries it: up to a NUL in the name.
std::string message(const std::string& text) { return text.c_str(); }

// Creates nothing itself: the path may name a missing entry, a device, or a folder that the caller
// has just made.
Target newName(const TestFolder&, std::string path) { return {std::move(path), {}, {}}; }

Target oldFile(const TestFolder& folder, const std::wstring& name)
{
    return {folder.Write(name, OldBytes), {}, {}};
}

// An existing file that another handle holds open with `access` and `sharing`.
Prepare heldOpen(DWORD access, DWORD sharing)
{
    // The arguments are captured by copy because the tables are built at startup, while the lambda
    // runs later, inside the test, when this call's parameters are gone.
    return [=](const TestFolder& folder) {
        Target target = oldFile(folder, L"held.lub");
        // The file must be written before this, as the holder opens with OPEN_EXISTING and its
        // sharing could refuse the write.
        auto handle = OpenAsAnotherProgram(folder.WidePath(L"held.lub"), access, sharing);
        if (!handle)
            target.skip = "cannot hold the file open";
        // A null handle is stored too; `skip` is set then, and the test leaves before it runs the
        // command.
        target.held.push_back(handle);
        return target;
    };
}

Prepare withAttributes(const std::wstring& name, DWORD attributes)
{
    return [=](const TestFolder& folder) {
        Target target = oldFile(folder, name);
        // Attributes come after the write, since a file already read-only would refuse its old
        // bytes.
        if (!::SetFileAttributesW(folder.WidePath(name).c_str(), attributes))
            target.skip = "cannot set the file's attributes";
        return target;
    };
}

// ------------------------------------------------------------------ Open

struct OpenRow {
    const char* name;
    Prepare prepare;
    // `{}` in a row gives nullopt, a refusal, but `Bytes{}` gives a present, empty value:
    // EmptyFile must be read successfully as zero bytes.
    std::optional<Bytes> bytes; // nullopt: "Cannot open file <path>"
};

void PrintTo(const OpenRow& row, std::ostream* out) { *out << row.name; }

Prepare fileWith(const std::wstring& name, Bytes bytes)
{
    return [=](const TestFolder& folder) { return Target{folder.Write(name, bytes), {}, {}}; };
}

// For paths used exactly as given, outside the test's folder: device names and the empty name.
Prepare fixed(const std::string& path)
{
    return [=](const TestFolder& folder) { return newName(folder, path); };
}

// HeldOpenForWriting shares everything, so its refusal has to come from the reader's own sharing,
// which must not admit a writer. In NameWithNulInside a file "a" exists, so a name cut at the NUL
// would open it and fail the row. In MalformedUtf8Name, C3 starts a two-byte sequence that "("
// cannot continue.
const OpenRow OpenRows[] = {
    {"MissingFile", [](const TestFolder& f) { return newName(f, f.Path(L"missing.lub")); }, {}},
    {"MissingCyrillicName", [](const TestFolder& f) { return newName(f, f.Path(L"\u0424\u0430\u0439\u043B.lub")); }, {}},
    {"Folder", [](const TestFolder& f) { return newName(f, f.MakeFolder(L"folder.lub")); }, {}},
    {"NulDevice", fixed("NUL"), {}},
    {"NulDeviceWithExtension", [](const TestFolder& f) { return newName(f, f.Path(L"NUL.txt")); }, {}},
    {"ConsoleDevice", fixed("CON"), {}},
    {"DevicePath", fixed("\\\\.\\NUL"), {}},
    {"NamedPipe",
     [](const TestFolder&) {
         const std::wstring name = UniquePipeName();
         // A client could read from it: only the type check refuses it.
         Target target {Utf8(name), {MakePipeServer(name, PIPE_ACCESS_DUPLEX)}, {}};
         if (!target.held.front())
             target.skip = "cannot make a named pipe";
         return target;
     },
     {}},
    {"HeldOpenForWriting", heldOpen(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE), {}},
    // Another reader does not keep it from being read; one that shares nothing does.
    {"HeldOpenForReading", heldOpen(GENERIC_READ, FILE_SHARE_READ), OldBytes},
    {"HeldOpenForReadingUnshared", heldOpen(GENERIC_READ, 0), {}},
    {"HeldOpenForWritingSharingOnlyReads", heldOpen(GENERIC_WRITE, FILE_SHARE_READ), {}},
    {"MalformedUtf8Name", [](const TestFolder& f) { return newName(f, f.Path(L"") + "\xC3(.lub"); }, {}},
    {"EmptyName", fixed(""), {}},
    {"NameWithNulInside", [](const TestFolder& f) { return Target{f.Write(L"a", OldBytes) + std::string(1, '\0') + "b", {}, {}}; }, {}},
    {"EmptyFile", fileWith(L"empty.lub", {}), Bytes{}},
    {"TextModeBytes", fileWith(L"text.lub", TextModeBytes), TextModeBytes},
    {"EveryByteValue", fileWith(L"bytes.lub", EveryByteValue()), EveryByteValue()},
    {"SeveralMebibytes", fileWith(L"large.lub", pattern(3 * 1024 * 1024 + 7)), pattern(3 * 1024 * 1024 + 7)},
    {"ReadOnlyFile", withAttributes(L"old.lub", FILE_ATTRIBUTE_READONLY), OldBytes},
    {"HiddenFile", withAttributes(L"old.lub", FILE_ATTRIBUTE_HIDDEN), OldBytes},
    {"CyrillicName", fileWith(L"\u0424\u0430\u0439\u043B.lub", TextModeBytes), TextModeBytes},
    {"GreekName", fileWith(L"\u0391\u03C1\u03C7\u03B5\u03AF\u03BF.lub", TextModeBytes), TextModeBytes},
    {"CjkName", fileWith(L"\u6587\u4EF6.lub", TextModeBytes), TextModeBytes},
    {"NameOutsideTheBasicPlane", fileWith(L"\U0001F642.lub", TextModeBytes), TextModeBytes},
};

class OpenFaults : public testing::TestWithParam<OpenRow> {};

TEST_P(OpenFaults, ReadsOrRefuses)
{
    const OpenRow& row = GetParam();
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    // Declared after `folder`, so it is destroyed first and lets go of its handles before the
    // folder object is destroyed.
    const Target target = row.prepare(folder);
    if (!target.skip.empty())
        GTEST_SKIP() << target.skip;
    // Taken after the preparation, so that the files the row itself made count as the starting
    // state.
    const TestFolder::Snapshot before = folder.Contents();

    const ReadOutcome outcome = ReadOutcomeOf(target.path);

    if (row.bytes) {
        EXPECT_EQ(outcome.message, "");
        // ASSERT, not EXPECT: the lines below dereference the optional.
        ASSERT_TRUE(outcome.bytes);
        // The size has its own check so that a short read reports both numbers, not just that the
        // bytes differ.
        EXPECT_EQ(outcome.bytes->size(), row.bytes->size());
        EXPECT_TRUE(*outcome.bytes == *row.bytes) << "the bytes differ";
    } else {
        EXPECT_FALSE(outcome.bytes);
        // For NameWithNulInside the expected text ends at the "a", because message() cuts both the
        // path and all after it at the NUL.
        EXPECT_EQ(outcome.message, message("Cannot open file " + target.path));
    }
    EXPECT_EQ(folder.Contents(), before) << Describe(folder.Contents());
}

// The row's name becomes the end of the test's name, as in
// Table/OpenFaults.ReadsOrRefuses/MissingFile, so names must be unique within a table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, OpenFaults, testing::ValuesIn(OpenRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ Save

enum class Outcome {
    Replaced,     // the target holds the new bytes, nothing else changed
    InPlace,      // a device took the bytes; no file changed or appeared
    CannotCreate, // "Cannot create file <path>", nothing changed
};

struct SaveRow {
    const char* name;
    Prepare prepare;
    // Relative to the test's folder, and read only for Outcome::Replaced; the other rows leave it
    // empty.
    std::wstring targetName; // the entry the new bytes land in
    Bytes bytes;
    Outcome outcome;
};

void PrintTo(const SaveRow& row, std::ostream* out) { *out << row.name; }

Prepare existing(const std::wstring& name)
{
    return [=](const TestFolder& folder) { return oldFile(folder, name); };
}

// Only composes the path, so "missing\\out.lub" names a file in a folder that does not exist.
Prepare fresh(const std::wstring& name)
{
    return [=](const TestFolder& folder) { return newName(folder, folder.Path(name)); };
}

const std::wstring Cyrillic = L"\u0424\u0430\u0439\u043B.lub";
const std::wstring Greek = L"\u0391\u03C1\u03C7\u03B5\u03AF\u03BF.lub";
const std::wstring Cjk = L"\u6587\u4EF6.lub";

// The long name has 250 + 4 = 254 characters, one below the usual limit of 255, so a temporary
// name made by appending even ".tmp" would be too long at 258. TargetHeldOpenForWriting shares
// reading and writing but not deletion: its holder would allow a write in place, yet not a
// replacement of the file.
const SaveRow SaveRows[] = {
    {"NewFile", fresh(L"new.lub"), L"new.lub", TextModeBytes, Outcome::Replaced},
    {"ReplacesFile", existing(L"old.lub"), L"old.lub", pattern(5000, 3), Outcome::Replaced},
    {"ReplacesWithNothing", existing(L"old.lub"), L"old.lub", {}, Outcome::Replaced},
    {"EveryByteValue", fresh(L"bytes.lub"), L"bytes.lub", EveryByteValue(), Outcome::Replaced},
    {"SeveralMebibytes", existing(L"old.lub"), L"old.lub", pattern(3 * 1024 * 1024 + 7), Outcome::Replaced},
    {"ReplacesHiddenFile", withAttributes(L"old.lub", FILE_ATTRIBUTE_HIDDEN), L"old.lub", TextModeBytes,
     Outcome::Replaced},
    {"CyrillicName", fresh(Cyrillic), Cyrillic, TextModeBytes, Outcome::Replaced},
    {"GreekName", existing(Greek), Greek, TextModeBytes, Outcome::Replaced},
    {"CjkName", fresh(Cjk), Cjk, TextModeBytes, Outcome::Replaced},
    {"NameOutsideTheBasicPlane", fresh(L"\U0001F642.lub"), L"\U0001F642.lub", TextModeBytes,
     Outcome::Replaced},
    // The temporary file's name must not grow with the target's.
    {"New254CharacterName", fresh(std::wstring(250, L'n') + L".lub"), std::wstring(250, L'n') + L".lub",
     TextModeBytes, Outcome::Replaced},
    {"IntoMissingFolder", fresh(L"missing\\out.lub"), L"", TextModeBytes, Outcome::CannotCreate},
    {"IntoMissingFolderWithCjkName", fresh(L"\u6587\u4EF6\\out.lub"), L"", TextModeBytes, Outcome::CannotCreate},
    {"OntoFolder", [](const TestFolder& f) { return newName(f, f.MakeFolder(L"out.lub")); }, L"",
     TextModeBytes, Outcome::CannotCreate},
    {"ReadOnlyTarget", withAttributes(L"old.lub", FILE_ATTRIBUTE_READONLY), L"", TextModeBytes,
     Outcome::CannotCreate},
    {"TargetHeldOpenForWriting", heldOpen(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), L"",
     TextModeBytes, Outcome::CannotCreate},
    {"MalformedUtf8Name", [](const TestFolder& f) { return newName(f, f.Path(L"") + "\xC3(.lub"); }, L"",
     TextModeBytes, Outcome::CannotCreate},
    {"EmptyName", fixed(""), L"", TextModeBytes, Outcome::CannotCreate},
    {"NameWithNulInside", [](const TestFolder& f) { return Target{f.Write(L"a", OldBytes) + std::string(1, '\0') + "b", {}, {}}; }, L"",
     TextModeBytes, Outcome::CannotCreate},
    {"NulDevice", fixed("NUL"), L"", TextModeBytes, Outcome::InPlace},
    {"NulDeviceLowerCase", fixed("nul"), L"", TextModeBytes, Outcome::InPlace},
    {"NulDeviceWithExtension", fresh(L"NUL.txt"), L"", TextModeBytes, Outcome::InPlace},
    {"DevicePath", fixed("\\\\.\\NUL"), L"", TextModeBytes, Outcome::InPlace},
};

class SaveFaults : public testing::TestWithParam<SaveRow> {};

TEST_P(SaveFaults, ReplacesWholeOrChangesNothing)
{
    const SaveRow& row = GetParam();
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const Target target = row.prepare(folder);
    if (!target.skip.empty())
        GTEST_SKIP() << target.skip;
    // Starts as the prepared state and is then edited into what the row should leave behind.
    TestFolder::Snapshot expected = folder.Contents();

    const std::string saved = SaveOutcomeOf(target.path, row.bytes);

    switch (row.outcome) {
    case Outcome::Replaced:
        EXPECT_EQ(saved, "");
        // Adds the entry for a new file or overwrites the old file's entry; all other entries must
        // stay as they were.
        expected[row.targetName] = {false, row.bytes};
        break;
    // `expected` is left alone, so a real file called NUL.txt appearing in the folder would fail
    // the row.
    case Outcome::InPlace: EXPECT_EQ(saved, ""); break;
    case Outcome::CannotCreate: EXPECT_EQ(saved, message("Cannot create file " + target.path)); break;
    }
    const TestFolder::Snapshot after = folder.Contents();
    // Whole snapshots are compared, so a leftover temporary file shows up as an extra entry even
    // when the target itself is right.
    EXPECT_EQ(after, expected) << "expected " << Describe(expected) << "\nfound " << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveFaults, testing::ValuesIn(SaveRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
