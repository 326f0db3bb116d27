/*
 * Adapts Qt widgets to the form's control interfaces, converting text between UTF-8 std::string
 * and QString; one template serves labels, buttons and edits, and the edit adds selection.
 */
#pragma once

#include "StdCtrls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

// A control of a form on Qt: wraps the widget that its form window owns.
template <class Control, class Widget>
class QtControl : public Control {
public:
    explicit QtControl(Widget* widget) : widget_(widget) {}
    [[nodiscard]] std::string Text() const override { return widget_->text().toStdString(); }
    void SetText(const std::string& text) override { widget_->setText(QString::fromStdString(text)); }
    void SetFocus() override { widget_->setFocus(); }
    [[nodiscard]] Widget* Native() const { return widget_; }

protected:
    // Not deleted here: the widget must stay alive as long as calls come through the wrapper.
    Widget* widget_;
};

using QtLabel = QtControl<TLabel, QLabel>;
using QtButton = QtControl<TButton, QPushButton>;

class QtEdit final : public QtControl<TEdit, QLineEdit> {
public:
    using QtControl::QtControl;
    void SelectAll() override { widget_->selectAll(); }
};
