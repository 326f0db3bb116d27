// Names between the program's UTF-8 and the Win32 API's UTF-16, the parts of
// a path, and which names Windows takes for devices.
#include "win32/WidePath.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct NameRow {
    const char* name;
    std::string utf8;
    std::optional<std::wstring> wide; // nullopt: malformed, no name at all
};

// GoogleTest finds this overload by the argument's type and prints the row's name in place of a
// dump of its bytes.
void PrintTo(const NameRow& row, std::ostream* out) { *out << row.name; }

// U+1F642 lies above U+FFFF and needs a surrogate pair: less 0x10000 it is 0xF642, whose upper ten
// bits 0x3D give 0xD83D and lower ten 0x242 give 0xDE42. Among the malformed rows, ED A0 80 would
// decode to the surrogate U+D800 and F4 90 80 80 to 0x110000, one past the last code point. In the
// last row the literal is split because "\xFFb" would be read as one longer hex escape.
const NameRow NameRows[] = {
    {"Empty", "", L""},
    {"Ascii", "C:\\lua\\Tarnwick.lub", L"C:\\lua\\Tarnwick.lub"},
    {"Cyrillic", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", L"\u0424\u0430\u0439\u043B"},
    {"Greek", "\xCE\x91\xCF\x81\xCF\x87", L"\u0391\u03C1\u03C7"},
    {"Cjk", "\xE6\x96\x87\xE4\xBB\xB6", L"\u6587\u4EF6"},
    {"OutsideTheBasicPlane", "\xF0\x9F\x99\x82", std::wstring{wchar_t(0xD83D), wchar_t(0xDE42)}},
    {"LoneContinuationByte", "a\x80", std::nullopt},
    {"TruncatedSequence", "a\xC3", std::nullopt},
    {"OverlongNul", "\xC0\x80", std::nullopt},
    {"EncodedSurrogate", "\xED\xA0\x80", std::nullopt},
    {"BeyondUnicode", "\xF4\x90\x80\x80", std::nullopt},
    {"ByteFF", "a\xFF" "b", std::nullopt},
};

class Names : public testing::TestWithParam<NameRow> {};

TEST_P(Names, ConvertBothWaysOrNotAtAll)
{
    const NameRow& row = GetParam();
    // Comparing optionals keeps the empty name, which converts to an empty string, apart from
    // malformed input, which gives nullopt. Only a row with a wide form can be converted back.
    EXPECT_EQ(WideFromUtf8(row.utf8), row.wide);
    if (row.wide) {
        EXPECT_EQ(Utf8FromWide(*row.wide), row.utf8);
    }
}

// The lambda names each case after its row. GoogleTest needs these names to be unique and made of
// letters, digits or underscores, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Table, Names, testing::ValuesIn(NameRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A Windows name may hold an unpaired surrogate; it shows as U+FFFD.
TEST(Names, UnpairedSurrogateBecomesReplacementCharacter)
{
    EXPECT_EQ(Utf8FromWide(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\xEF\xBF\xBD" "b");
}

TEST(Names, PathRefusesWhatWouldNameAnotherFile)
{
    EXPECT_EQ(WidePathFromUtf8("C:\\a.lub"), std::optional<std::wstring>(L"C:\\a.lub"));
    // The plain conversion accepts an empty string, but as a path it is refused.
    EXPECT_EQ(WidePathFromUtf8(""), std::nullopt);
    // The explicit length of 13 keeps the embedded NUL: 8 characters, the NUL, then 4 more. A
    // Win32 call would stop at the NUL and open C:\a.lub instead.
    EXPECT_EQ(WidePathFromUtf8(std::string("C:\\a.lub\0.txt", 13)), std::nullopt);
    EXPECT_EQ(WidePathFromUtf8("C:\\a\xC3.lub"), std::nullopt);
}

struct PartsRow {
    const char* name;
    std::wstring path;
    std::wstring folder;
    std::wstring fileName;
};

void PrintTo(const PartsRow& row, std::ostream* out) { *out << row.name; }

// The folder keeps its closing separator, so in each row folder + fileName gives back the path. In
// DriveRelative the colon ends the folder; a backslash added there would turn the drive's current
// folder into its root.
const PartsRow PartsRows[] = {
    {"FullPath", L"C:\\lua\\in.lub", L"C:\\lua\\", L"in.lub"},
    {"ForwardSlashes", L"C:/lua/in.lub", L"C:/lua/", L"in.lub"},
    {"BareName", L"in.lub", L"", L"in.lub"},
    {"DriveRelative", L"C:in.lub", L"C:", L"in.lub"},
    {"RootOfDrive", L"C:\\in.lub", L"C:\\", L"in.lub"},
    {"NetworkShare", L"\\\\server\\share\\in.lub", L"\\\\server\\share\\", L"in.lub"},
    {"NonAsciiFolder", L"C:\\\u0424\u0430\u0439\u043B\\\u6587.lub", L"C:\\\u0424\u0430\u0439\u043B\\",
     L"\u6587.lub"},
};

class PathParts : public testing::TestWithParam<PartsRow> {};

TEST_P(PathParts, SplitIntoFolderAndName)
{
    const PartsRow& row = GetParam();
    EXPECT_EQ(FolderOf(row.path), row.folder);
    EXPECT_EQ(FileNameOf(row.path), row.fileName);
}

INSTANTIATE_TEST_SUITE_P(Table, PathParts, testing::ValuesIn(PartsRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeviceRow {
    const char* name;
    std::wstring path;
    bool device;
};

void PrintTo(const DeviceRow& row, std::ostream* out) { *out << row.name; }

const DeviceRow DeviceRows[] = {
    {"Nul", L"NUL", true},
    {"NulLowerCase", L"nul", true},
    {"NulWithExtension", L"NUL.txt", true},
    {"NulInAFolder", L"C:\\lua\\NUL.lub", true},
    {"Console", L"CON", true},
    {"SerialPort", L"COM1", true},
    {"PrinterPort", L"LPT1", true},
    {"Aux", L"AUX", true},
    {"Prn", L"PRN", true},
    {"DevicePath", L"\\\\.\\NUL", true},
    {"PipePath", L"\\\\.\\pipe\\tarnwick", true},
    {"OrdinaryFile", L"C:\\lua\\in.lub", false},
    {"ReservedNameInside", L"C:\\lua\\NULL.lub", false},
    {"ReservedNameAsPrefix", L"CONFIG.SYS", false},
    {"ReservedNameAsFolder", L"C:\\NUL\\in.lub", false},
    {"SerialPortTen", L"COM10", false},
    {"ExtendedLengthPath", L"\\\\?\\C:\\lua\\in.lub", false},
};

class Devices : public testing::TestWithParam<DeviceRow> {};

TEST_P(Devices, AreToldFromFiles)
{
    EXPECT_EQ(NamesDevice(GetParam().path), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Table, Devices, testing::ValuesIn(DeviceRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
