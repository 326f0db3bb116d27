#pragma once

#include "FormDescription.h"
#include "StdCtrls.h"

#include <functional>
#include <memory>
#include <string>

// What each backend provides for a form: its window with the controls of its
// description. TForm wires fields and events through it.
class TFormWindow {
public:
    TFormWindow() = default;
    TFormWindow(const TFormWindow&) = delete;
    TFormWindow& operator=(const TFormWindow&) = delete;
    virtual ~TFormWindow() = default;

    // The control made for the component called `name`; throws when none.
    [[nodiscard]] virtual TControl& Control(const std::string& name) = 0;
    // A click on `name` calls `handler` through DispatchEvent.
    virtual void SetOnClick(const std::string& name, std::function<void()> handler) = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
};

// Backend: the window of `form`, placed and sized as designed, in the
// designed font (or the system's stand-in), with every control of
// `description` but the dialogs, in its tab order, focus on the first stop.
[[nodiscard]] std::unique_ptr<TFormWindow> CreateFormWindow(TForm& form,
                                                            const TFormDescription& description);
