// The form window on Win32: where its controls stand, its frame, font, icon,
// tab order and keyboard, and how an error in a click ends.
#include "Dpi.h"
#include "Exception.h"
#include "FormFonts.h"
#include "ModalDriver.h"
#include "TApplication.h"
#include "TPromptSeries.h"
#include "Unit1.h"
#include "Win32Controls.h"
#include "Win32Form.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tries the three Win32 control classes in turn and returns the handle of the first that fits. A
// null control or one of another class gives nullptr, because dynamic_cast then yields null each
// time.
HWND handleOf(TControl* control)
{
    if (auto* button = dynamic_cast<Win32Button*>(control))
        return button->Handle();
    if (auto* edit = dynamic_cast<Win32Edit*>(control))
        return edit->Handle();
    if (auto* label = dynamic_cast<Win32Label*>(control))
        return label->Handle();
    return nullptr;
}

// The buffer is zeroed first, so a failed GetClassNameW gives an empty string. A class name of
// more than 31 characters would come back cut short.
std::wstring classOf(HWND window)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return name;
}

// A fresh program window, shown; its buttons' handlers can be replaced.
class WindowBackend : public testing::Test {
protected:
    // The native window must exist once the form is constructed, before Show. A failed assertion
    // here makes gtest skip the test body, so the tests can use `window` without checking it.
    // `dpi` is read before anything calls scaled().
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        window = Win32WindowOf(*form);
        ASSERT_NE(window, nullptr);
        dpi = DpiOfWindow(window);
        form->Show();
    }

    // Names other than the two buttons and Edit1 fall through to Label1, so a new control needs
    // its own branch here.
    [[nodiscard]] HWND control(const char* name) const
    {
        if (std::string(name) == "Button1")
            return handleOf(form->Button1);
        if (std::string(name) == "Button2")
            return handleOf(form->Button2);
        if (std::string(name) == "Edit1")
            return handleOf(form->Edit1);
        return handleOf(form->Label1);
    }

    // Hands `key` to the message loop's keyboard interface, as Run does.
    static bool pressKey(UINT key)
    {
        // The message is built by hand and never enters the queue. It is addressed to whichever
        // window has the focus, so a test sets the focus first. The 1 is a repeat count of one
        // with the previous-state bit clear, a fresh press.
        MSG message{GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
        return HandleFormKeyboard(message);
    }

    [[nodiscard]] int scaled(int pixels) const { return ScaleForDpi(pixels, dpi); }

    std::unique_ptr<TForm1> form;
    HWND window = nullptr;
    unsigned dpi = DesignDpi;
};

TEST_F(WindowBackend, ControlsStandWhereDesigned)
{
    struct Case {
        const char* name;
        const wchar_t* windowClass;
        RECT designed; // left, top, right, bottom at 96 dpi
        const char* text;
        bool tabStop;
    };
    const Case controls[] = {
        {"Button1", L"Button", {16, 48, 91, 73}, "Open", true},
        {"Button2", L"Button", {112, 48, 187, 73}, "Save", true},
        {"Edit1", L"Edit", {64, 16, 185, 37}, "0", true},
    };
    for (const Case& c : controls) {
        HWND child = control(c.name);
        ASSERT_NE(child, nullptr) << c.name;
        // Window class names ignore case on Windows, so the comparison does too.
        EXPECT_EQ(_wcsicmp(classOf(child).c_str(), c.windowClass), 0) << c.name;
        const RECT place = RectInParent(child);
        EXPECT_EQ(place.left, scaled(c.designed.left)) << c.name;
        EXPECT_EQ(place.top, scaled(c.designed.top)) << c.name;
        // The designed width is scaled as a whole (91 - 16 = 75 for Button1). Subtracting two
        // separately scaled edges could be a pixel off through rounding.
        EXPECT_EQ(place.right - place.left, scaled(c.designed.right - c.designed.left)) << c.name;
        EXPECT_EQ(place.bottom - place.top, scaled(c.designed.bottom - c.designed.top)) << c.name;
        EXPECT_EQ(WindowTextOf(child), c.text) << c.name;
        EXPECT_EQ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0, c.tabStop) << c.name;
    }

    // The label keeps its place, takes no focus, and grows to its text where
    // the stand-in font is wider, without running into the offset field.
    HWND label = control("Label1");
    EXPECT_EQ(_wcsicmp(classOf(label).c_str(), L"Static"), 0);
    EXPECT_EQ(WindowTextOf(label), "Off:");
    EXPECT_EQ(GetWindowLongW(label, GWL_STYLE) & WS_TABSTOP, 0);
    const RECT place = RectInParent(label);
    EXPECT_EQ(place.left, scaled(37));
    EXPECT_EQ(place.top, scaled(20));
    // Only lower bounds here, as the label may grow. From 37 with a width of 17 it ends at 54,
    // which leaves 10 design pixels before the field at 64.
    EXPECT_GE(place.right - place.left, scaled(17));
    EXPECT_GE(place.bottom - place.top, scaled(13));
    HDC dc = GetDC(label);
    // A fresh device context holds the system font, so the label's own font has to be selected or
    // the measured width would belong to other glyphs. The previous object goes back in before the
    // context is released.
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"Off:", 4, &extent);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    EXPECT_GE(place.right - place.left, extent.cx);
    EXPECT_LE(place.right, scaled(64)) << "the label runs into the offset field";
}

TEST_F(WindowBackend, FrameAndPlacement)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    // The position is compared unscaled, while the outer size below follows the dpi.
    EXPECT_EQ(outer.left, 320);
    EXPECT_EQ(outer.top, 246);
    EXPECT_EQ(outer.right - outer.left, scaled(200));
    EXPECT_EQ(outer.bottom - outer.top, scaled(105));

    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // Comparing with `part` rather than with zero matters for WS_CAPTION, which is made of two
    // bits; a window with only one of them would pass a non-zero test.
    for (const LONG part : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX})
        EXPECT_EQ(style & part, part) << std::hex << part;
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_EQ(WindowTextOf(window), "Tarnwick");
    // A window class may give its background as a system colour index plus one instead of a real
    // brush handle.
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HBRBACKGROUND), LONG_PTR(COLOR_BTNFACE + 1));
}

TEST_F(WindowBackend, IconIsTheApplicationsOwnInBothSizes)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // The resource: one 32 x 32 picture in 16 colours.
    HRSRC group = FindResourceW(instance, L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(group, nullptr) << "no MAINICON in the resources";
    // The pointer leads into the loaded module, so there is nothing to free. A failed load gives
    // null and stops at the assertion below.
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(instance, group)));
    ASSERT_NE(directory, nullptr);
    // The directory starts with three 16-bit fields, the last of which is the count; hence offset
    // 4 here and 6 for the first entry.
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
    ASSERT_EQ(count, 1);
    const BYTE* entry = directory + 6; // width, height, colours, reserved, planes, bits
    EXPECT_EQ(entry[0], 32);
    EXPECT_EQ(entry[1], 32);
    EXPECT_EQ(entry[2], 16);

    struct Case {
        const char* name;
        int classIndex;
        int metric;
    };
    for (const Case& c : {Case{"large", GCLP_HICON, SM_CXICON}, Case{"small", GCLP_HICONSM, SM_CXSMICON}}) {
        // With LR_SHARED the system hands out the same handle for the same resource and size,
        // which is what makes comparing handles meaningful. A shared icon must not be destroyed,
        // so there is no clean-up.
        const auto expected = LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(c.metric),
                                         GetSystemMetrics(c.metric), LR_SHARED);
        ASSERT_NE(expected, nullptr) << c.name;
        EXPECT_EQ(reinterpret_cast<HANDLE>(GetClassLongPtrW(window, c.classIndex)), expected) << c.name;
    }
}

TEST_F(WindowBackend, FontIsTheClassicSansWhereTheSystemHasIt)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control("Button1"), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    // The controls must share one font handle, not merely equal fonts, so checking the face and
    // height once covers all four.
    for (const char* name : {"Button2", "Edit1", "Label1"})
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control(name), WM_GETFONT, 0, 0)), font) << name;
    LOGFONTW used{};
    ASSERT_NE(GetObjectW(font, sizeof used, &used), 0);
    if (FontFamilyInstalled(L"MS Sans Serif")) {
        EXPECT_STREQ(used.lfFaceName, L"MS Sans Serif");
        // A negative lfHeight asks for character height rather than cell height. At 96 dpi, 8 * 96
        // / 72 = 10.67, which MulDiv rounds to 11, so -11 is expected.
        EXPECT_EQ(used.lfHeight, -MulDiv(8, int(dpi), 72));
    } else {
        LOGFONTW message{};
        ASSERT_TRUE(MessageFontAtDpi(dpi, message));
        EXPECT_STREQ(used.lfFaceName, message.lfFaceName) << "the stand-in is the message font";
    }
    // Puts the face into the test report, which shows which of the two branches a machine took.
    RecordProperty("face", testing::PrintToString(std::wstring(used.lfFaceName)));
}

TEST_F(WindowBackend, FocusStartsOnOpenAndTabFollowsTheTabOrder)
{
    EXPECT_EQ(GetFocus(), control("Button1"));

    struct Case {
        const char* name;
        const char* from;
        bool shift;
        const char* to;
    };
    const Case moves[] = {
        {"Tab from Open", "Button1", false, "Button2"},
        {"Tab from Save", "Button2", false, "Edit1"},
        {"Tab from the offset field wraps", "Edit1", false, "Button1"},
        {"Shift+Tab from Open wraps", "Button1", true, "Edit1"},
        {"Shift+Tab from the offset field", "Edit1", true, "Button2"},
    };
    for (const Case& c : moves) {
        // Each move sets its own starting point, so a failed one does not carry over into the
        // next.
        SetFocus(control(c.from));
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // The high bit (0x80) marks a key as down. The rest of the array keeps the state just
        // read, and Shift is cleared again after the move so that later key presses are not taken
        // as shifted.
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        EXPECT_TRUE(pressKey(VK_TAB)) << c.name;
        EXPECT_EQ(GetFocus(), control(c.to)) << c.name;
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
    }

    // The focused button is shown as the default one, the one Enter clicks.
    SetFocus(control("Button2"));
    // The button kind is a number in the low bits, not a flag, and BS_PUSHBUTTON is 0; so the
    // masked value is compared as a whole.
    EXPECT_EQ(GetWindowLongW(control("Button2"), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(control("Button1"), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);

    // Tabbing into the offset field selects its text, so that typing replaces it.
    SetFocus(control("Button2"));
    ASSERT_TRUE(pressKey(VK_TAB));
    // The start values are the reverse of the expected 0 and 1, so a message that fills in nothing
    // cannot pass. The field holds "0", one character, hence the end of 1.
    DWORD start = 1, end = 0;
    SendMessageW(control("Edit1"), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1u);
}

TEST_F(WindowBackend, EnterClicksTheFocusedButtonOnly)
{
    std::vector<std::string> clicked;
    for (const char* name : {"Button1", "Button2"})
        form->Window()->SetOnClick(name, [&clicked, name] { clicked.push_back(name); });

    struct Case {
        const char* focus;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {"Button1", {"Button1"}},
        {"Button2", {"Button2"}},
        {"Edit1", {}},
    };
    for (const Case& c : cases) {
        clicked.clear();
        SetFocus(control(c.focus));
        (void)pressKey(VK_RETURN);
        EXPECT_EQ(clicked, c.clicks) << "Enter on " << c.focus;
    }
}

// Keys past the last question of a series, as a message loop takes them
// from the queue: those of the same burst (150 ms apart, or a key held down
// whose repeats begin late) do not press the focused Open; a key once the
// typing has paused does.
TEST_F(WindowBackend, KeysPastASeriesReachTheWindowOnlyAfterAPause)
{
    constexpr LPARAM Pressed = 1;
    // Bit 30 says the key was already down before this message, bit 31 that it is being released.
    // A held key therefore differs from a new press only by bit 30.
    constexpr LPARAM Repeated = 1 | (LPARAM(1) << 30);
    constexpr LPARAM Released = 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31);
    struct Key {
        // The wait before this key, counted from the previous one, or from the end of the series
        // for the first.
        DWORD afterMs;
        UINT message;
        LPARAM flags;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int clicks;
    };
    // In the second case the presses come about 150 and 300 ms after the answer, and neither may
    // click. The held key arrives at 660 ms, close to the 700 ms of the accepted press, but
    // carries the repeat bit.
    const Case cases[] = {
        {"one Enter more", {{150, WM_KEYDOWN, Pressed}, {20, WM_KEYUP, Released}}, 0},
        {"two Enters more",
         {{150, WM_KEYDOWN, Pressed}, {20, WM_KEYUP, Released}, {130, WM_KEYDOWN, Pressed}, {20, WM_KEYUP, Released}},
         0},
        {"Enter held from the last answer", {{660, WM_KEYDOWN, Repeated}, {33, WM_KEYDOWN, Repeated}}, 0},
        {"Enter after a pause", {{700, WM_KEYDOWN, Pressed}, {20, WM_KEYUP, Released}}, 1},
    };
    int clicks = 0;
    form->Window()->SetOnClick("Button1", [&clicks] { ++clicks; });
    for (const Case& c : cases) {
        ModalDriver driver;
        driver.Then([](HWND box) { PressButton(box, IDYES); });
        // The series is created and destroyed inside this call, so it has ended before the first
        // key is posted. Each case runs its own series and starts from a new answer.
        driver.Run([] {
            TPromptSeries series("Replace?", {MessageButtons::YesNoCancel, MessageIcon::None, true, ""});
            (void)series.Ask("Replace 0x00000001 : 1.00000000 ?");
        });
        SetFocus(control("Button1"));
        clicks = 0;
        for (const Key& key : c.keys) {
            Sleep(key.afterMs);
            // Posting lets the queue stamp the message with its time, which the hand-built message
            // in pressKey leaves at 0. The real Sleep before it makes the gaps between those
            // times.
            PostMessageW(GetFocus(), key.message, VK_RETURN, key.flags);
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) // as Run takes them
                if (!HandleFormKeyboard(message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(WindowBackend, AnErrorInAClickEndsThereAndTheWindowStaysUsable)
{
    struct Case {
        const char* name;
        std::function<void()> handler;
        std::string shown;
    };
    // A missing final point is added, an existing one is not doubled, and a thrown int, which has
    // no message, gives a fixed text.
    const Case cases[] = {
        {"the platform's error", [] { throw Exception("Cannot open file C:\\a.lub"); },
         "Cannot open file C:\\a.lub."},
        {"a message ending in a point", [] { throw Exception("Stream write error."); }, "Stream write error."},
        {"anything else thrown", [] { throw 42; }, "Unknown error."},
    };
    for (const Case& c : cases) {
        form->Window()->SetOnClick("Button1", c.handler);
        std::wstring title, text;
        bool onlyOk = false;
        ModalDriver driver;
        // The step is queued before Run, since the click below blocks inside the box and could not
        // answer it itself. The texts are copied while the box is still open.
        driver.Then([&](HWND box) {
            title = TextOf(box);
            text = TextOf(GetDlgItem(box, 0xFFFF));
            onlyOk = GetDlgItem(box, IDOK) != nullptr && GetDlgItem(box, IDYES) == nullptr;
            PressButton(box, IDOK);
        });
        // SendMessageW returns only after the handler and its error box are done, so the captured
        // values are filled in when the checks below read them.
        driver.Run([&] { SendMessageW(control("Button1"), BM_CLICK, 0, 0); });
        EXPECT_EQ(Utf8FromUtf16(title), Application->Title()) << c.name;
        EXPECT_EQ(Utf8FromUtf16(text), c.shown) << c.name;
        EXPECT_TRUE(onlyOk) << c.name;
    }

    // After three failed clicks an ordinary handler must still be reached through the same button.
    bool clickedAfter = false;
    form->Window()->SetOnClick("Button1", [&] { clickedAfter = true; });
    SendMessageW(control("Button1"), BM_CLICK, 0, 0);
    EXPECT_TRUE(clickedAfter);
}

TEST_F(WindowBackend, ControlsTakeAndGiveUtf8Text)
{
    // The bytes are written as escapes so that the test does not depend on the encoding of the
    // source file.
    const std::string text = "\xC3\x84nderung \xE2\x82\xAC 12"; // Änderung € 12
    form->Edit1->SetText(text);
    EXPECT_EQ(form->Edit1->Text(), text);
    EXPECT_EQ(TextOf(control("Edit1")), L"\u00C4nderung \u20AC 12");
    form->Edit1->SetFocus();
    EXPECT_EQ(GetFocus(), control("Edit1"));
    form->Edit1->SelectAll();
    DWORD start = 1, end = 0;
    SendMessageW(control("Edit1"), EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 0u);
    // The edit control counts UTF-16 units, 13 for this text, whereas the UTF-8 string has 16
    // bytes; text.size() would be the wrong bound.
    EXPECT_EQ(end, DWORD(GetWindowTextLengthW(control("Edit1"))));
}

TEST_F(WindowBackend, ClosingTheWindowAsksNothing)
{
    ModalDriver driver; // no step: any box fails the test
    driver.Run([&] {
        // The same command that the title bar's close button and Alt+F4 send, so the form's normal
        // closing path runs.
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        MSG message;
        // Handles whatever closing has posted before the checks run. A WM_QUIT would be removed
        // here as well and not reach a later test's loop.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    });
    // The form object outlives its native window: it must report no handle any more, and the
    // handle saved in SetUp must no longer name a window.
    EXPECT_EQ(Win32WindowOf(*form), nullptr) << "the window is gone";
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
