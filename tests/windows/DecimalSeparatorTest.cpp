// The prompt's decimal separator on Win32: read from the user's settings once
// per Open and kept for every prompt of that Open; settings that another
// program wrote for another locale (as Wine does for a program started in
// another locale in the same prefix) do not replace the user's locale's own.
#include "Bytes.h"
#include "Locale.h"
#include "ModalDriver.h"
#include "TestFolder.h"
#include "Unit1.h"
#include "Win32Api.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t InternationalKey[] = L"Control Panel\\International";

std::optional<std::wstring> readSetting(const wchar_t* name)
{
    wchar_t value[LOCALE_NAME_MAX_LENGTH] = {};
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, InternationalKey, name, RRF_RT_REG_SZ, nullptr, value, &bytes)
        != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

void writeSetting(const wchar_t* name, const std::optional<std::wstring>& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, InternationalKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (value)
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       DWORD((value->size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// The user's international settings that a test changes, put back after it.
class UserSettings : public testing::Test {
protected:
    void TearDown() override
    {
        writeSetting(L"LocaleName", savedLocale_);
        writeSetting(L"sDecimal", savedSeparator_);
    }

    // The settings as the user's own (written for the user's locale).
    static void setOwnSeparator(const std::wstring& separator)
    {
        writeSetting(L"LocaleName", userLocale());
        writeSetting(L"sDecimal", separator);
    }

    static std::wstring userLocale()
    {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
        return name;
    }
    static bool german() { return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_GERMAN; }

private:
    std::optional<std::wstring> savedLocale_ = readSetting(L"LocaleName");
    std::optional<std::wstring> savedSeparator_ = readSetting(L"sDecimal");
};

using DecimalSeparatorSetting = UserSettings;

TEST_F(DecimalSeparatorSetting, IsTheUsersOwnWhenWrittenForTheirLocale)
{
    // The standard separator of the user's locale: the German comma in the
    // German run (platform.WindowsBackendGerman), the point in the other.
    const std::string standard = german() ? "," : ".";
    const std::wstring otherLocale = german() ? L"en-US" : L"de-DE";
    struct Case {
        const char* name;
        std::optional<std::wstring> writtenFor; // none: the user's locale
        std::wstring separator;
        std::string expected;
    };
    const Case cases[] = {
        {"the user's own separator", std::nullopt, L";", ";"},
        {"changed while the program runs: the next read takes it", std::nullopt, L"'", "'"},
        {"written for another locale: the user's locale's standard", otherLocale, L"#", standard},
        {"an empty setting: the locale's standard", std::nullopt, L"", standard},
        {"a setting longer than the system allows: the locale's standard", std::nullopt, L"abcd", standard},
    };
    for (const Case& c : cases) {
        writeSetting(L"LocaleName", c.writtenFor.value_or(userLocale()));
        writeSetting(L"sDecimal", c.separator);
        EXPECT_EQ(DecimalSeparator(), c.expected) << c.name;
    }
}

// The value each prompt shows (after " : ", up to the next space).
std::vector<std::wstring> shownValues(const std::vector<std::wstring>& prompts)
{
    std::vector<std::wstring> values;
    for (const std::wstring& prompt : prompts) {
        const std::size_t from = prompt.find(L" : ");
        if (from == std::wstring::npos) {
            values.push_back(prompt);
            continue;
        }
        const std::size_t start = from + 3;
        values.push_back(prompt.substr(start, prompt.find(L' ', start) - start));
    }
    return values;
}

// The separator is read when the Open begins: a change of the setting during
// its prompts leaves them as they began, and the next Open takes it.
TEST_F(UserSettings, OneSeparatorForEveryPromptOfAnOpen)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    const std::string path = folder.Write(L"three.lub", hexBytes("41 03 00 00 C0 3F 03 00 00 20 C0 03 00 00 80 3F 42"));
    setOwnSeparator(L",");
    const auto openAndRead = [&](const std::wstring& changeTo) {
        std::vector<std::wstring> prompts;
        ModalDriver driver;
        driver.Then(typeAndAccept(std::wstring(path.begin(), path.end())));
        for (int i = 0; i < 3; ++i)
            driver.Then([&, i](HWND box) {
                prompts.push_back(TextOf(GetDlgItem(box, 0xFFFF)));
                if (i == 0 && !changeTo.empty())
                    setOwnSeparator(changeTo);
                PressButton(box, IDNO);
            });
        driver.Run([] { Form1->Button1Click(); });
        return shownValues(prompts);
    };
    EXPECT_EQ(openAndRead(L";"), (std::vector<std::wstring>{L"1,50000000", L"-2,50000000", L"1,00000000"}))
        << "the setting changed after the first prompt";
    EXPECT_EQ(openAndRead(L""), (std::vector<std::wstring>{L"1;50000000", L"-2;50000000", L"1;00000000"}))
        << "the next Open";
}

} // namespace
