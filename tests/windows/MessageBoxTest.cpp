// Message boxes on Win32: the prompt's buttons, default and answers, its text
// in a fixed-pitch font that the box fits, the error box, that a box blocks
// the main window, and the box of a prompt series: one for all its
// questions, keeping the activation, closed when the series ends.
#include "Exception.h"
#include "FormFonts.h"
#include "MessageBox.h"
#include "ModalDriver.h"
#include "QuestionDialog.h"
#include "TApplication.h"
#include "TPromptSeries.h"
#include "Unit1.h"
#include "Win32Form.h"
#include "Win32Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

const MessageBoxStyle PromptStyle{MessageButtons::YesNoCancel, MessageIcon::None, true, ""};
const std::string PromptText =
    "Replace 0x000001F4 : 1.50000000 \r\n\r\n"
    "00  01  02  03  04  05  06  07\r\n08  09  0A  0B  0C  0D  0E  0F\r\n"
    "03  00  00  C0  3F  15  16  17\r\n18  19  1A  1B  1C  1D  1E  1F\r\n";

// What a box showed when the driver met it.
struct SeenBox {
    std::wstring title;
    std::vector<int> buttons; // ids, left to right
    int defaultButton = 0;
    bool iconShown = false;
    bool fixedPitch = false;
    bool textFits = false;    // every line on one line, inside the text control
    bool buttonsBelow = false; // under the text and inside the box
    bool ownerDisabled = false;
};

bool iconShownIn(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)
            && SendMessageW(child, STM_GETICON, 0, 0) != 0)
            return true;
    return false;
}

bool textFitsIn(HWND text)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    RECT client{};
    GetClientRect(text, &client);
    const std::wstring content = TextOf(text);
    HDC dc = GetDC(text);
    const HGDIOBJ previous = SelectObject(dc, font);
    RECT needed{};
    DrawTextW(dc, content.c_str(), int(content.size()), &needed, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(text, dc);
    return needed.right <= client.right && needed.bottom <= client.bottom;
}

SeenBox look(HWND box)
{
    SeenBox seen;
    seen.title = TextOf(box);
    HWND text = GetDlgItem(box, 0xFFFF);
    std::vector<std::pair<LONG, int>> buttons;
    RECT client{};
    GetClientRect(box, &client);
    seen.buttonsBelow = true;
    for (const int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        HWND button = GetDlgItem(box, id);
        if (button == nullptr || !IsWindowVisible(button))
            continue;
        const RECT place = RectInParent(button);
        buttons.emplace_back(place.left, id);
        if (text != nullptr && place.top < RectInParent(text).bottom)
            seen.buttonsBelow = false;
        if (place.right > client.right || place.bottom > client.bottom)
            seen.buttonsBelow = false;
    }
    std::sort(buttons.begin(), buttons.end());
    for (const auto& [left, id] : buttons)
        seen.buttons.push_back(id);
    for (const int id : seen.buttons)
        if ((GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.defaultButton = id;
    seen.iconShown = iconShownIn(box);
    if (text != nullptr) {
        seen.fixedPitch = IsFixedPitch(reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0)));
        seen.textFits = textFitsIn(text);
    }
    HWND mainWindow = Win32WindowOf(*Form1);
    seen.ownerDisabled = mainWindow != nullptr && !IsWindowEnabled(mainWindow)
                         && GetWindow(box, GW_OWNER) == mainWindow;
    return seen;
}

TEST(MessageBoxes, PromptAnswers)
{
    struct Case {
        const char* name;
        ModalDriver::Step answer;
        MessageResult expected;
    };
    const Case cases[] = {
        {"Yes button", [](HWND box) { PressButton(box, IDYES); }, MessageResult::Yes},
        {"No button", [](HWND box) { PressButton(box, IDNO); }, MessageResult::No},
        {"Cancel button", [](HWND box) { PressButton(box, IDCANCEL); }, MessageResult::Cancel},
        {"Enter takes the default", [](HWND box) { PressKey(box, VK_RETURN); }, MessageResult::Yes},
        {"Escape", [](HWND box) { PressKey(box, VK_ESCAPE); }, MessageResult::Cancel},
        {"y, Yes's mnemonic", [](HWND box) { PressKey(box, 'Y'); }, MessageResult::Yes},
        {"n, No's mnemonic", [](HWND box) { PressKey(box, 'N'); }, MessageResult::No},
        {"the close box", [](HWND box) { CloseByTitleBar(box); }, MessageResult::Cancel},
    };
    for (const Case& c : cases) {
        ModalDriver driver;
        driver.Then(c.answer);
        MessageResult result = MessageResult::Ok;
        driver.Run([&] { result = Application->MessageBox(PromptText, "Replace?", PromptStyle); });
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

// The texts of a box's Yes, No and Cancel buttons, left to right.
std::vector<std::wstring> yesNoCancelTexts(HWND box)
{
    std::vector<std::wstring> texts;
    for (const int id : {IDYES, IDNO, IDCANCEL})
        texts.push_back(GetDlgItem(box, id) != nullptr ? TextOf(GetDlgItem(box, id)) : L"(none)");
    return texts;
}

// The prompt's buttons read as those of the system's own Yes/No/Cancel box,
// with the same access keys, in whatever language the user has.
TEST(MessageBoxes, PromptButtonsAreTheSystemBoxesOwn)
{
    std::vector<std::wstring> system;
    std::vector<std::wstring> prompt;
    ModalDriver driver;
    driver.Then([&](HWND box) {
        system = yesNoCancelTexts(box);
        PressButton(box, IDCANCEL);
    });
    driver.Run([] { (void)MessageBoxW(nullptr, L"?", L"Replace?", MB_YESNOCANCEL); });
    driver.Then([&](HWND box) {
        prompt = yesNoCancelTexts(box);
        PressButton(box, IDCANCEL);
    });
    driver.Run([&] { (void)Application->MessageBox(PromptText, "Replace?", PromptStyle); });
    ASSERT_EQ(system.size(), 3u);
    EXPECT_EQ(prompt, system);
}

// Under a German Windows (the CTest entry platform.WindowsBackendGerman: Wine
// under LC_ALL=de_DE.UTF-8) the prompt says "&Ja", "&Nein", "Abbrechen", and
// the access keys follow: j answers Yes, n No; y is no key of the prompt.
TEST(MessageBoxes, GermanPromptButtonsAndKeys)
{
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_GERMAN)
        GTEST_SKIP() << "the user's language is not German (run by platform.WindowsBackendGerman)";
    std::vector<std::wstring> texts;
    ModalDriver look;
    look.Then([&](HWND box) {
        texts = yesNoCancelTexts(box);
        PressKey(box, VK_ESCAPE);
    });
    look.Run([&] { (void)Application->MessageBox(PromptText, "Replace?", PromptStyle); });
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"&Ja", L"&Nein", L"Abbrechen"}));

    struct Case {
        const char* name;
        std::vector<UINT> keys;
        MessageResult expected;
    };
    const Case cases[] = {
        {"j, Ja's access key", {'J'}, MessageResult::Yes},
        {"n, Nein's access key", {'N'}, MessageResult::No},
        {"y answers nothing; Escape then cancels", {'Y', VK_ESCAPE}, MessageResult::Cancel},
        {"Enter takes Ja, the default", {VK_RETURN}, MessageResult::Yes},
    };
    for (const Case& c : cases) {
        ModalDriver driver;
        driver.Then([&](HWND box) {
            for (const UINT key : c.keys)
                PressKey(box, key);
        });
        MessageResult result = MessageResult::Ok;
        driver.Run([&] { result = Application->MessageBox(PromptText, "Replace?", PromptStyle); });
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(MessageBoxes, PromptShowsItsColumnsInAFixedPitchFontThatFits)
{
    SeenBox seen;
    ModalDriver driver;
    driver.Then([&](HWND box) {
        seen = look(box);
        PressButton(box, IDCANCEL);
    });
    driver.Run([&] { (void)Application->MessageBox(PromptText, "Replace?", PromptStyle); });
    EXPECT_EQ(seen.title, L"Replace?");
    EXPECT_EQ(seen.buttons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(seen.defaultButton, IDYES);
    EXPECT_FALSE(seen.iconShown);
    EXPECT_TRUE(seen.fixedPitch);
    EXPECT_TRUE(seen.textFits) << "a line of the dump wraps or is cut";
    EXPECT_TRUE(seen.buttonsBelow) << "the buttons overlap the text or lie outside the box";
    EXPECT_TRUE(seen.ownerDisabled) << "the main window can be used while the box is open";
}

TEST(MessageBoxes, ErrorBoxHasTheIconOkAndTheApplicationsTitle)
{
    SeenBox seen;
    std::wstring text;
    ModalDriver driver;
    driver.Then([&](HWND box) {
        seen = look(box);
        text = TextOf(GetDlgItem(box, 0xFFFF));
        PressKey(box, VK_RETURN);
    });
    driver.Run([&] { Application->ShowException(Exception("'abc' is not a valid integer value")); });
    EXPECT_EQ(Utf8FromUtf16(seen.title), Application->Title());
    EXPECT_EQ(text, L"'abc' is not a valid integer value.");
    EXPECT_EQ(seen.buttons, (std::vector<int>{IDOK}));
    EXPECT_TRUE(seen.iconShown);
    EXPECT_TRUE(seen.ownerDisabled);
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT workAreaOf(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

bool inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
           && inner.bottom <= outer.bottom;
}

std::string describe(const RECT& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " at "
           + std::to_string(r.left) + "," + std::to_string(r.top);
}

// Prompts of values of every length in one series, with the widest prompt
// as their sizing text: one size and one place, centred on the main window,
// inside the work area.
TEST(MessageBoxes, PromptsOfOneSeriesKeepOneSizeAndPlace)
{
    const std::string dump = PromptText.substr(PromptText.find("\r\n\r\n"));
    const std::string widest = "Replace 0x00000000 : -" + std::string(39, '9') + ".00000000 " + dump;
    const MessageBoxStyle style{MessageButtons::YesNoCancel, MessageIcon::None, true, widest};
    const std::vector<std::string> values{"1.50000000", "-2.50000000", "0.00000000", "123456789.25000000",
                                          "-" + std::string(39, '9') + ".00000000"};
    std::vector<RECT> seen;
    std::vector<bool> textFits;
    RECT work{};
    ModalDriver driver;
    for (std::size_t i = 0; i < values.size(); ++i)
        driver.Then([&](HWND box) {
            seen.push_back(windowRect(box));
            textFits.push_back(textFitsIn(GetDlgItem(box, 0xFFFF)));
            work = workAreaOf(box);
            PressButton(box, IDNO);
        });
    driver.Run([&] {
        TPromptSeries series("Replace?", style);
        for (const std::string& value : values)
            (void)series.Ask("Replace 0x000001F4 : " + value + " " + dump);
    });
    ASSERT_EQ(seen.size(), 5u);
    const RECT main = windowRect(Win32WindowOf(*Form1));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(describe(seen[i]), describe(seen[0])) << "prompt " << i;
        EXPECT_TRUE(inside(seen[i], work)) << describe(seen[i]) << " in " << describe(work);
        EXPECT_TRUE(textFits[i]) << "prompt " << i;
    }
    if (inside(seen[0], work) && seen[0].right - seen[0].left < work.right - work.left - 2) {
        EXPECT_LE(std::abs((seen[0].left + seen[0].right) / 2 - (main.left + main.right) / 2), 1)
            << describe(seen[0]) << " over the window at " << describe(main);
    }
}

// The windows activated while a blocking call runs, in order.
std::vector<HWND>* activations = nullptr;

LRESULT CALLBACK noteActivation(int code, WPARAM wParam, LPARAM lParam) noexcept
{
    if (code == HCBT_ACTIVATE && activations != nullptr)
        activations->push_back(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Three prompts of one series, each answered by Enter: the activation stays
// with the prompts from the first to the last (the main window's title bar
// does not flash, and keys typed in between are not sent to it).
TEST(MessageBoxes, TheMainWindowIsNotActivatedBetweenTwoPrompts)
{
    std::vector<HWND> activated;
    std::vector<std::size_t> seenAt; // how many activations each prompt had seen
    std::vector<HWND> boxes;
    ModalDriver driver;
    for (int i = 0; i < 3; ++i)
        driver.Then([&](HWND box) {
            seenAt.push_back(activated.size());
            boxes.push_back(box);
            PressKey(box, VK_RETURN);
        });
    std::vector<MessageResult> results;
    activations = &activated;
    HHOOK hook = SetWindowsHookExW(WH_CBT, noteActivation, nullptr, GetCurrentThreadId());
    HWND foregroundAfterLast = nullptr;
    driver.Run([&] {
        TPromptSeries series("Replace?", PromptStyle);
        for (int i = 0; i < 3; ++i)
            results.push_back(series.Ask(PromptText));
        foregroundAfterLast = GetForegroundWindow(); // the series still open
    });
    UnhookWindowsHookEx(hook);
    activations = nullptr;
    EXPECT_EQ(results, (std::vector<MessageResult>(3, MessageResult::Yes)));
    ASSERT_EQ(seenAt.size(), 3u);
    HWND mainWindow = Win32WindowOf(*Form1);
    for (std::size_t i = seenAt[0]; i < seenAt[2]; ++i)
        EXPECT_NE(activated[i], mainWindow) << "activation " << i << " between the first and the last prompt";
    EXPECT_EQ(foregroundAfterLast, boxes.back()) << "the last prompt is not the active window";
}

// Every question of a series in one dialog, numbered from 1, the main window
// disabled from the first question to the last; when the series ends the
// dialog is gone and the main window enabled, before any message is taken.
TEST(MessageBoxes, TheSeriesDialogClosesWhenTheSeriesEnds)
{
    std::vector<HWND> boxes;
    std::vector<INT_PTR> numbers;
    std::vector<bool> disabledAfterAnswer;
    ModalDriver driver;
    for (int i = 0; i < 3; ++i)
        driver.Then([&](HWND box) {
            boxes.push_back(box);
            numbers.push_back(reinterpret_cast<INT_PTR>(GetPropW(box, QuestionNumberProperty)));
            PressKey(box, 'N');
        });
    HWND mainWindow = Win32WindowOf(*Form1);
    bool dialogLeft = true;
    bool mainEnabled = false;
    driver.Run([&] {
        {
            TPromptSeries series("Replace?", PromptStyle);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(series.Ask(PromptText), MessageResult::No) << "question " << i;
                disabledAfterAnswer.push_back(!IsWindowEnabled(mainWindow));
            }
        }
        dialogLeft = !boxes.empty() && IsWindow(boxes.front());
        mainEnabled = IsWindowEnabled(mainWindow) != FALSE;
    });
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], boxes[0]);
    EXPECT_EQ(boxes[2], boxes[0]);
    EXPECT_EQ(numbers, (std::vector<INT_PTR>{1, 2, 3}));
    EXPECT_EQ(disabledAfterAnswer, std::vector<bool>(3, true)) << "the main window was enabled between questions";
    EXPECT_FALSE(dialogLeft) << "the dialog outlives its series";
    EXPECT_TRUE(mainEnabled) << "the main window stays disabled after the series";
}

// An error box shown while a series is open (as when an error ends it)
// opens alone: the prompt kept open between questions has closed, and the
// main window is blocked by the error box only; a later question of the
// series opens the prompt again.
TEST(MessageBoxes, AnErrorBoxDuringASeriesOpensAlone)
{
    bool promptShown = true;
    std::wstring title;
    ModalDriver driver;
    driver.Then([](HWND box) { PressButton(box, IDNO); });
    driver.Then([&](HWND box) {
        HWND prompt = FindWindowW(L"#32770", L"Replace?");
        promptShown = prompt != nullptr && IsWindowVisible(prompt);
        title = TextOf(box);
        PressKey(box, VK_RETURN);
    });
    driver.Then([](HWND box) { PressButton(box, IDYES); });
    MessageResult after = MessageResult::Ok;
    driver.Run([&] {
        TPromptSeries series("Replace?", PromptStyle);
        (void)series.Ask(PromptText);
        Application->ShowException(Exception("Invalid floating point operation"));
        after = series.Ask(PromptText);
    });
    EXPECT_FALSE(promptShown) << "the prompt is still shown under the error box";
    EXPECT_EQ(Utf8FromUtf16(title), Application->Title());
    EXPECT_EQ(after, MessageResult::Yes);
}

// An error box whose message is one word far wider than the screen (an
// offset of 200 digits) stays inside the work area.
TEST(MessageBoxes, ABoxWiderThanTheScreenStaysInsideTheWorkArea)
{
    RECT box{};
    RECT work{};
    bool textInside = false;
    ModalDriver driver;
    driver.Then([&](HWND shown) {
        box = windowRect(shown);
        work = workAreaOf(shown);
        textInside = inside(windowRect(GetDlgItem(shown, 0xFFFF)), box);
        PressKey(shown, VK_RETURN);
    });
    driver.Run([&] {
        Application->ShowException(Exception("'" + std::string(200, '9') + "' is not a valid integer value"));
    });
    EXPECT_TRUE(inside(box, work)) << describe(box) << " in " << describe(work);
    EXPECT_TRUE(textInside);
}

TEST(MessageBoxes, TitleIsTheExecutablesNameByTheTitleRule)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_NE(Utf8FromUtf16(path).find("windows_gui_tests"), std::string::npos);
    EXPECT_EQ(Application->Title(), "windows_gui_tests"); // its first letter as it is
}

} // namespace
