#pragma once

#include "StdCtrls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

// The controls of a form on Qt: each wraps the widget that its form window owns.
class QtLabel final : public TLabel {
public:
    explicit QtLabel(QLabel* widget) : widget_(widget) {}
    [[nodiscard]] std::string Text() const override { return widget_->text().toStdString(); }
    void SetText(const std::string& text) override { widget_->setText(QString::fromStdString(text)); }
    void SetFocus() override { widget_->setFocus(); }

private:
    QLabel* widget_;
};

class QtEdit final : public TEdit {
public:
    explicit QtEdit(QLineEdit* widget) : widget_(widget) {}
    [[nodiscard]] std::string Text() const override { return widget_->text().toStdString(); }
    void SetText(const std::string& text) override { widget_->setText(QString::fromStdString(text)); }
    void SetFocus() override { widget_->setFocus(); }
    void SelectAll() override { widget_->selectAll(); }

private:
    QLineEdit* widget_;
};

class QtButton final : public TButton {
public:
    explicit QtButton(QPushButton* widget) : widget_(widget) {}
    [[nodiscard]] std::string Text() const override { return widget_->text().toStdString(); }
    void SetText(const std::string& text) override { widget_->setText(QString::fromStdString(text)); }
    void SetFocus() override { widget_->setFocus(); }
    [[nodiscard]] QPushButton* Widget() const { return widget_; }

private:
    QPushButton* widget_;
};
