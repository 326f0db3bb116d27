#pragma once

#include "TFormWindow.h"
#include "Win32Api.h"
#include "Win32Controls.h"
#include "Win32Handles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

// A form's window on Win32: a sizeable top-level window with its controls,
// laid out at the monitor's dpi from the 96-dpi design, in the designed font
// or the system's message font where that face is missing.
class Win32FormWindow final : public TFormWindow, private FocusKeeper {
public:
    Win32FormWindow(TForm& form, const TFormDescription& description);
    ~Win32FormWindow() override;

    TControl& Control(const std::string& name) override;
    void SetOnClick(const std::string& name, std::function<void()> handler) override;
    void Show() override;
    void Close() override;

    [[nodiscard]] HWND Handle() const { return window_; }
    [[nodiscard]] HFONT Font() const { return font_.get(); }
    [[nodiscard]] unsigned Dpi() const { return dpi_; }

    // Enter on a focused button of this window: clicks it. True when it did.
    [[nodiscard]] bool ClickFocusedButton();
    // Shows `focusedButton` as the default button, the one Enter clicks, and
    // every other button as a plain one (all of them for a null or non-button).
    void ShowDefaultButton(HWND focusedButton);

private:
    struct Child {
        std::string name;
        TComponentKind kind;
        TBounds bounds; // at 96 dpi, in the client area
        HWND window = nullptr;
        int id = 0;
        std::unique_ptr<TControl> control;
        std::function<void()> onClick;
    };

    friend void RegisterFormWindowClass();
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) noexcept;
    [[nodiscard]] LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(WPARAM wParam, LPARAM lParam);
    void createChildren(const TFormDescription& description); // and lays them out
    void createChild(const TComponentDescription& component);
    void layOut(unsigned dpi);
    [[nodiscard]] Child* childOf(HWND window);
    [[nodiscard]] Child& childNamed(const std::string& name);
    void FocusControl(HWND control) override;

    TForm& form_;
    TBounds bounds_;
    std::wstring fontFace_;
    int fontPoints_;
    HWND window_ = nullptr; // null once the system has destroyed it
    UniqueFont font_;
    unsigned dpi_;
    std::vector<Child> children_;
    HWND focused_ = nullptr; // the control that gets the focus back on activation
};
