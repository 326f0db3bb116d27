#pragma once

#include "TComponent.h"

#include <string>

// The controls a form is made of, as the program's code sees them. Each
// backend provides them on its toolkit; the form owns them.
class TControl : public TComponent {
public:
    [[nodiscard]] virtual std::string Text() const = 0; // UTF-8
    virtual void SetText(const std::string& text) = 0;
    virtual void SetFocus() = 0;
};

class TLabel : public TControl {};

class TEdit : public TControl {
public:
    virtual void SelectAll() = 0;
};

class TButton : public TControl {};
