// The file dialogs on Win32: the filter and name buffer they are given, what
// they show, and which names they take.
#include "FileDialogSetup.h"
#include "ModalDriver.h"
#include "TFileDialog.h"
#include "TestFolder.h"
#include "Unit1.h"
#include "Win32Form.h"
#include "Win32Text.h"

#include <dlgs.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(FileDialogs, FilterIsGivenAsTheSystemTakesIt)
{
    struct Case {
        const char* name;
        std::string filter;
        std::wstring expected;
    };
    // Each string ends with a null and one more null ends the list. The s suffix keeps them all in
    // the expected value: "lua files" and "*.lub" make 9 + 1 + 5 + 2 = 17 characters, where a
    // plain literal would be cut at the first null.
    const Case cases[] = {
        {"the program's filter", "lua files|*.lub", L"lua files\0*.lub\0\0"s},
        {"two entries", "lua files|*.lub|all files|*.*", L"lua files\0*.lub\0all files\0*.*\0\0"s},
        {"several patterns", "chunks|*.lub;*.luc", L"chunks\0*.lub;*.luc\0\0"s},
        {"a description without patterns is dropped", "lua files|*.lub|odd", L"lua files\0*.lub\0\0"s},
        {"no filter", "", L""s},
        {"letters beyond ASCII", "Lua-Dateien \xC3\xBC|*.lub", L"Lua-Dateien \u00FC\0*.lub\0\0"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogFilterFrom(c.filter), c.expected) << c.name;
}

TEST(FileDialogs, NameBufferOffersTheLastNameAndHoldsLongPaths)
{
    struct Case {
        const char* name;
        std::string fileName;
        std::wstring offered;
    };
    // The capacity counts the closing null, so the longest name is one character shorter. With one
    // more letter the name would fill the buffer, and an empty name is expected then, not a
    // shortened path that names another file.
    const std::string longest(FileNameCapacity - 1, 'a');
    const Case cases[] = {
        {"none yet", "", L""},
        {"a full path", "C:\\data\\in.lub", L"C:\\data\\in.lub"},
        {"letters beyond ASCII", "C:\\\xC3\x84\xE2\x82\xAC.lub", L"C:\\\u00C4\u20AC.lub"},
        {"the longest that fits", longest, std::wstring(FileNameCapacity - 1, L'a')},
        {"too long to offer", longest + "a", L""},
        {"malformed UTF-8 names no file", "C:\\\xC3(.lub", L""},
    };
    for (const Case& c : cases) {
        const std::vector<wchar_t> buffer = FileNameBufferWith(c.fileName);
        // The dialog writes the chosen path into this same buffer, so it must have its full size
        // however short the offered name is. Stopping here on a mismatch also keeps back() from
        // being called on an empty buffer.
        ASSERT_EQ(buffer.size(), FileNameCapacity) << c.name;
        EXPECT_EQ(std::wstring(buffer.data()), c.offered) << c.name;
        EXPECT_EQ(buffer.back(), L'\0') << c.name;
    }
    // With any of these flags the system would refuse names that do not exist or ask before a file
    // is replaced; TakeTheNamesTheProgramNeeds relies on neither happening.
    EXPECT_EQ(FileDialogFlags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT), 0u);
}

// What a dialog showed when the driver met it.
struct SeenDialog {
    std::wstring title;
    std::wstring filter; // the file type shown
    std::wstring offeredName;
    bool ownedByTheForm = false;
};

SeenDialog look(HWND dialog)
{
    SeenDialog seen;
    seen.title = TextOf(dialog);
    HWND types = GetDlgItem(dialog, cmb1);
    const LRESULT selected = SendMessageW(types, CB_GETCURSEL, 0, 0);
    // With no type selected the filter stays empty, and the comparison in the test then fails.
    if (selected != CB_ERR) {
        // The length leaves out the closing null that CB_GETLBTEXT writes, hence the extra
        // character; the resize then drops it. For "lua files" that is room for 10, cut back to 9.
        std::wstring text(std::size_t(SendMessageW(types, CB_GETLBTEXTLEN, selected, 0)) + 1, L'\0');
        text.resize(std::size_t(SendMessageW(types, CB_GETLBTEXT, selected, LPARAM(text.data()))));
        seen.filter = text;
    }
    seen.offeredName = TextOf(nameField(dialog));
    // A dialog is a top-level window, so its tie to the form is its owner, which keeps it above
    // the form.
    seen.ownedByTheForm = GetWindow(dialog, GW_OWNER) == Win32WindowOf(*Form1);
    return seen;
}

// Both kinds are returned as the shared base, so that the tests can put Open and Save through the
// same steps.
std::unique_ptr<TFileDialog> makeDialog(bool saving)
{
    std::unique_ptr<TFileDialog> dialog;
    if (saving)
        dialog = std::make_unique<TSaveDialog>();
    else
        dialog = std::make_unique<TOpenDialog>();
    dialog->Filter = "lua files|*.lub";
    dialog->SetOwner(Form1);
    return dialog;
}

TEST(FileDialogs, ShowTheFilterAndTheLastNameOverTheForm)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    for (const bool saving : {false, true}) {
        auto dialog = makeDialog(saving);
        dialog->FileName = folder.Path(L"last.lub");
        SeenDialog seen;
        ModalDriver driver;
        // Execute returns only when the dialog closes, so the step has to look first and then
        // close it: afterwards there is no window left to read.
        driver.Then([&](HWND window) {
            seen = look(window);
            PressButton(window, IDCANCEL);
        });
        // Starts as the opposite of what is expected, so the check cannot pass unless Execute gave
        // its answer.
        bool chosen = true;
        driver.Run([&] { chosen = dialog->Execute(); });
        const char* mode = saving ? "Save" : "Open";
        EXPECT_FALSE(chosen) << mode;
        EXPECT_FALSE(seen.title.empty()) << mode << ": the system's own title";
        // Only the nine characters of "lua files" are compared, so the dialog may show more after
        // them, such as the pattern.
        EXPECT_EQ(seen.filter.substr(0, 9), L"lua files") << mode;
        // A full path was given, but the name field is to show only its last part.
        EXPECT_EQ(seen.offeredName, L"last.lub") << mode;
        EXPECT_TRUE(seen.ownedByTheForm) << mode;
        EXPECT_EQ(dialog->FileName, folder.Path(L"last.lub")) << mode << ": cancelling keeps the name";
    }
}

TEST(FileDialogs, TakeTheNamesTheProgramNeeds)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsMade());
    (void)folder.Write(L"existing.lub", Bytes{1, 2, 3});
    struct Case {
        const char* name;
        bool saving;
        std::wstring typed;
        std::wstring expected;
    };
    const Case cases[] = {
        {"Open takes a typed name that does not exist", false, L"missing.lub", L"missing.lub"},
        {"Save replaces a file without asking", true, L"existing.lub", L"existing.lub"},
        {"Save adds no extension", true, L"result", L"result"},
        {"names beyond ASCII", false, L"\u00C4nderung \u20AC.lub", L"\u00C4nderung \u20AC.lub"},
    };
    for (const Case& c : cases) {
        auto dialog = makeDialog(c.saving);
        ModalDriver driver; // one step: an overwrite question would be a second window
        // The full path is typed, so the result does not depend on the folder in which the dialog
        // happens to open.
        driver.Then(typeAndAccept(folder.WidePath(c.typed)));
        bool chosen = false;
        driver.Run([&] { chosen = dialog->Execute(); });
        EXPECT_TRUE(chosen) << c.name;
        // The name must come back exactly as typed: "result" with no ".lub" added from the filter,
        // and the umlaut and the euro sign unharmed.
        EXPECT_EQ(dialog->FileName, folder.Path(c.expected)) << c.name;
    }
    // Read after every case, so also after Save has taken this name: choosing a file to replace
    // must leave its three bytes alone.
    EXPECT_EQ(folder.Read(L"existing.lub"), (Bytes{1, 2, 3})) << "a dialog wrote the file";
}

} // namespace
