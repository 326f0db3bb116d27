#pragma once

#include <functional>
#include <string>
#include <vector>

class TForm;
class TComponent;

// A rectangle in pixels at 96 dpi.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

enum class TComponentKind { Label, Edit, Button, OpenDialog, SaveDialog };

// Stores a created component in the form's field for it.
using TComponentBinding = std::function<void(TForm& form, TComponent& component)>;
// Calls one of the form's handlers.
using TNotifyEvent = std::function<void(TForm& form)>;

// One component of a form: what it is, where it sits in the client area, its
// text (a dialog's filter), its place in the tab order (-1: not a tab stop),
// the field that receives it and the handler of its click.
struct TComponentDescription {
    TComponentKind Kind;
    std::string Name;
    TBounds Bounds;
    std::string Text;
    int TabOrder = -1;
    TComponentBinding Field;
    TNotifyEvent OnClick;
};

// A whole form: outer bounds on the screen, caption, font, the client extent
// that holds every control, and its components. Both backends build their
// window from it, so the form is described once for every platform.
struct TFormDescription {
    std::string Name;
    std::string Caption;
    TBounds Bounds;
    int ClientWidth = 0;
    int ClientHeight = 0;
    std::string FontName;
    int FontPoints = 8;
    std::vector<TComponentDescription> Components;
};

// The field `field` of `Form`, checked by the compiler: the component's kind
// must be the field's type.
template <class Form, class Component>
TComponentBinding BindField(Component* Form::*field)
{
    return [field](TForm& form, TComponent& component) {
        static_cast<Form&>(form).*field = &dynamic_cast<Component&>(component);
    };
}

// The handler `method` of `Form`, checked by the compiler.
template <class Form>
TNotifyEvent BindEvent(void (Form::*method)())
{
    return [method](TForm& form) { (static_cast<Form&>(form).*method)(); };
}
