#pragma once

#include "FormDescription.h"
#include "TComponent.h"
#include "TFormWindow.h"

#include <memory>
#include <vector>

// Base of the program's forms. A form builds itself from its description:
// the backend makes the window and its controls, the dialogs are made here,
// each component is stored in its field and each click wired to its handler.
class TForm : public TComponent {
public:
    TForm();
    ~TForm() override;

    void Show();
    void Close();

    // The backend's window; null before CreateComponents.
    [[nodiscard]] TFormWindow* Window() const { return window_.get(); }

protected:
    // Called by the derived form's constructor, once its fields exist.
    void CreateComponents(const TFormDescription& description);

private:
    std::unique_ptr<TFormWindow> window_;
    std::vector<std::unique_ptr<TComponent>> dialogs_;
};
