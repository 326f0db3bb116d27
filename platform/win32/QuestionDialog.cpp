// The question dialog on Win32: a dialog made from an empty in-memory
// template, its text and three buttons created and laid out here. It runs a
// modal loop of its own for each question and stays open between them; the
// keys queued while one question is answered stay queued for the next. The
// prompt series that opened it destroys it.
#include "QuestionDialog.h"

#include "BoxPlacement.h"
#include "Dpi.h"
#include "Exception.h"
#include "FormFonts.h"
#include "SystemButtonText.h"
#include "Win32Handles.h"
#include "Win32Text.h"
#include "WindowProcGuard.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int TextId = 0xFFFF; // the id of a message box's text
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_NOIDLEMSG;

// A dialog template with no controls, no menu, the standard class and no title.
struct alignas(4) EmptyTemplate {
    DLGTEMPLATE header;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

// Left to right; their texts and access keys are the system's (SystemButtonText).
constexpr int ButtonIds[] = {IDYES, IDNO, IDCANCEL};

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

class QuestionDialog final : public TPromptSeries::Box {
public:
    QuestionDialog(HWND owner, const std::string& caption, const MessageBoxStyle& style)
        : owner_(owner), caption_(caption), sizingText_(Utf16FromUtf8(style.sizingText)),
          fixedPitch_(style.fixedPitch)
    {
        EmptyTemplate shape{};
        shape.header.style = DialogStyle;
        window_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &shape.header, owner, dialogProcedure,
                                             reinterpret_cast<LPARAM>(this));
        if (window_ == nullptr)
            throw Exception("Cannot show the message box (error " + std::to_string(GetLastError()) + ")");
    }
    QuestionDialog(const QuestionDialog&) = delete;
    QuestionDialog& operator=(const QuestionDialog&) = delete;

    ~QuestionDialog() override
    {
        // The owner first: it takes the activation back as the dialog goes.
        if (ownerDisabled_ && IsWindow(owner_))
            EnableWindow(owner_, TRUE);
        if (window_ != nullptr) {
            SetWindowLongPtrW(window_, DWLP_USER, 0);
            RemovePropW(window_, QuestionNumberProperty);
            DestroyWindow(window_);
        }
    }

    MessageResult Ask(const std::string& text) override;

    // What the dialog procedure hears of.
    void created(HWND dialog);
    void answer(MessageResult result)
    {
        if (waiting_)
            answer_ = result; // no question waits: nothing to answer
    }
    void destroyed()
    {
        window_ = nullptr;
        answer(MessageResult::Cancel);
    }

private:
    void arrange(const std::wstring& text);
    void show();

    HWND owner_;
    std::string caption_;
    std::wstring sizingText_;
    bool fixedPitch_;
    HWND window_ = nullptr;
    HWND text_ = nullptr;
    HWND buttons_[3] = {};
    std::wstring buttonTexts_[3];
    UniqueFont messageFont_;
    UniqueFont textFont_;
    SIZE placedSize_{};
    bool shown_ = false;
    bool ownerDisabled_ = false;
    bool waiting_ = false;
    std::optional<MessageResult> answer_;
    INT_PTR questions_ = 0;
};

void QuestionDialog::created(HWND dialog)
{
    window_ = dialog;
    SetWindowTextW(dialog, Utf16FromUtf8(caption_).c_str());
    LOGFONTW message{};
    if (!MessageFontAtDpi(DpiOfWindow(owner_ != nullptr ? owner_ : dialog), message))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof message, &message);
    messageFont_.reset(CreateFontIndirectW(&message));
    if (fixedPitch_)
        textFont_ = CreateFixedPitchFont(message.lfHeight);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 0,
                            0, 0, dialog, reinterpret_cast<HMENU>(INT_PTR(TextId)), instance, nullptr);
    SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(textFont_ ? textFont_.get() : messageFont_.get()), FALSE);
    for (std::size_t i = 0; i < std::size(ButtonIds); ++i) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP | BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        buttonTexts_[i] = SystemButtonText(ButtonIds[i]);
        buttons_[i] = CreateWindowExW(0, L"BUTTON", buttonTexts_[i].c_str(), style, 0, 0, 0, 0, dialog,
                                      reinterpret_cast<HMENU>(INT_PTR(ButtonIds[i])), instance, nullptr);
        SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(messageFont_.get()), FALSE);
    }
    SendMessageW(dialog, DM_SETDEFID, IDYES, 0);
}

// The text above a centred row of buttons, in dialog units of the message
// font; as wide as the widest text of the series, or the work area.
void QuestionDialog::arrange(const std::wstring& text)
{
    const HFONT textFont = textFont_ ? textFont_.get() : messageFont_.get();
    TEXTMETRICW metrics{};
    {
        const ScreenDC screen;
        const SelectedFont selected(screen.get(), messageFont_.get());
        GetTextMetricsW(screen.get(), &metrics);
    }
    const auto unitsX = [&](int units) { return MulDiv(units, int(metrics.tmAveCharWidth), 4); };
    const auto unitsY = [&](int units) { return MulDiv(units, int(metrics.tmHeight), 8); };
    const int margin = unitsX(7);
    const int gap = unitsX(4);
    int buttonWidth = unitsX(50);
    for (const std::wstring& label : buttonTexts_)
        buttonWidth = std::max(buttonWidth, int(TextSize(messageFont_.get(), label).cx) + 2 * unitsX(4));
    const int buttonHeight = unitsY(14);
    const int rowWidth = 3 * buttonWidth + 2 * gap;

    SIZE needed = TextSize(textFont, text);
    if (!sizingText_.empty()) {
        const SIZE widest = TextSize(textFont, sizingText_);
        needed = {std::max(needed.cx, widest.cx), std::max(needed.cy, widest.cy)};
    }
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(window_, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(window_, GWL_EXSTYLE)));
    const int frameWidth = frame.right - frame.left;
    const RECT work = WorkAreaOf(owner_ != nullptr ? owner_ : window_);
    const int room = int(work.right - work.left) - frameWidth;
    int clientWidth = std::max(int(needed.cx), rowWidth) + 2 * margin;
    if (clientWidth > room) {
        // A text too wide for the screen wraps there, long words broken.
        needed.cx = std::max(1, room - 2 * margin);
        needed.cy = TextSize(textFont, text, needed.cx).cy;
        if (!sizingText_.empty())
            needed.cy = std::max(needed.cy, TextSize(textFont, sizingText_, needed.cx).cy);
        clientWidth = std::max(room, 1);
    }
    const int rowTop = margin + needed.cy + unitsY(7);
    const int clientHeight = rowTop + buttonHeight + margin;

    SetWindowPos(text_, nullptr, margin, margin, needed.cx, needed.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    const int rowLeft = (clientWidth - rowWidth) / 2;
    for (int i = 0; i < 3; ++i)
        SetWindowPos(buttons_[i], nullptr, rowLeft + i * (buttonWidth + gap), rowTop, buttonWidth, buttonHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    const SIZE outer{clientWidth + frameWidth, clientHeight + (frame.bottom - frame.top)};
    if (shown_ && outer.cx == placedSize_.cx && outer.cy == placedSize_.cy)
        return; // one size, one place for the series
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    placedSize_ = outer;
    const POINT centre = owner_ != nullptr ? CentreOf(owner_)
                                           : POINT{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    PlaceWithin(window_, work, &centre);
}

void QuestionDialog::show()
{
    if (owner_ != nullptr && IsWindowEnabled(owner_)) {
        EnableWindow(owner_, FALSE);
        ownerDisabled_ = true;
    }
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    shown_ = true;
}

MessageResult QuestionDialog::Ask(const std::string& question)
{
    const std::wstring text = Utf16FromUtf8(question);
    SetWindowTextW(text_, text.c_str());
    arrange(text);
    if (!shown_)
        show();
    // Each question starts on Yes, the default.
    SendMessageW(window_, DM_SETDEFID, IDYES, 0);
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(buttons_[0]), TRUE);
    SetPropW(window_, QuestionNumberProperty, reinterpret_cast<HANDLE>(++questions_));

    answer_.reset();
    waiting_ = true;
    while (!answer_ && window_ != nullptr) {
        MSG message{};
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(message.wParam)); // for the application's loop
            break;
        }
        if (got == -1)
            break;
        if (!IsDialogMessageW(window_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    waiting_ = false;
    return answer_.value_or(MessageResult::Cancel);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    return GuardedCall(
        [&]() -> INT_PTR {
            if (message == WM_INITDIALOG) {
                SetWindowLongPtrW(dialog, DWLP_USER, lParam);
                reinterpret_cast<QuestionDialog*>(lParam)->created(dialog);
                return FALSE; // the focus is set by each question
            }
            auto* question = reinterpret_cast<QuestionDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
            if (question == nullptr)
                return FALSE;
            switch (message) {
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                case IDYES: question->answer(MessageResult::Yes); return TRUE;
                case IDNO: question->answer(MessageResult::No); return TRUE;
                case IDCANCEL: question->answer(MessageResult::Cancel); return TRUE; // Escape, the close box
                default: return FALSE;
                }
            case WM_DESTROY: // with its owner
                question->destroyed();
                SetWindowLongPtrW(dialog, DWLP_USER, 0);
                return FALSE;
            default: return FALSE;
            }
        },
        FALSE);
}

} // namespace

std::unique_ptr<TPromptSeries::Box> OpenQuestionDialog(HWND owner, const std::string& caption,
                                                       const MessageBoxStyle& style)
{
    return std::make_unique<QuestionDialog>(owner, caption, style);
}
