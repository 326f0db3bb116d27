// The toolkit-free part of a form: it makes its dialogs, stores every
// component in its field and wires every click, over the backend's window.
#include "TForm.h"

#include "EventDispatch.h"
#include "TFileDialog.h"

#include <functional>
#include <string>
#include <utility>

TForm::TForm() = default;
// Members go in reverse order of declaration: the dialogs first, then the window.
TForm::~TForm() = default;

void TForm::CreateComponents(const TFormDescription& description)
{
    // The window must exist before the loop, which asks it for controls and hands it the click
    // handlers.
    window_ = CreateFormWindow(*this, description);
    for (const TComponentDescription& component : description.Components) {
        TComponent* made = nullptr;
        if (component.Kind == TComponentKind::OpenDialog
            || component.Kind == TComponentKind::SaveDialog) {
            std::unique_ptr<TFileDialog> dialog;
            if (component.Kind == TComponentKind::OpenDialog)
                dialog = std::make_unique<TOpenDialog>();
            else
                dialog = std::make_unique<TSaveDialog>();
            dialog->Filter = component.Text;
            dialog->SetOwner(this);
            // Taken before the move empties `dialog`; the object itself stays where it is, so the
            // pointer holds even when dialogs_ grows.
            made = dialog.get();
            dialogs_.push_back(std::move(dialog));
        } else {
            made = &window_->Control(component.Name);
        }
        if (component.Field)
            component.Field(*this, *made);
        // The handler is copied into the closure, so a later click does not need the description;
        // the form is held by plain pointer.
        if (component.OnClick)
            window_->SetOnClick(component.Name, [this, handler = component.OnClick] { handler(*this); });
    }
}

void TForm::Show()
{
    // Without CreateComponents there is no window, and the call does nothing.
    if (window_)
        window_->Show();
}

void TForm::Close()
{
    if (window_)
        window_->Close();
}
