#pragma once

#include "TFormWindow.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class TForm;

// The top-level widget of a form: a sizeable window with minimise and
// maximise boxes, placed at its designed position with its designed outer
// size once the window system has told the size of its frame.
class QtFormWidget : public QWidget {
public:
    QtFormWidget(QPoint topLeft, QSize outer, QSize client);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitOuterSize();

    QSize outer_;
    bool fitted_ = false;
};

// A form's window on Qt with its controls, by component name.
class QtFormWindow final : public TFormWindow {
public:
    QtFormWindow(TForm& form, const TFormDescription& description);
    ~QtFormWindow() override;

    TControl& Control(const std::string& name) override;
    void SetOnClick(const std::string& name, std::function<void()> handler) override;
    void Show() override;
    void Close() override;

    [[nodiscard]] QWidget* Widget() const { return widget_.get(); }

private:
    std::unique_ptr<QtFormWidget> widget_;
    std::map<std::string, std::unique_ptr<TControl>> controls_;
};
