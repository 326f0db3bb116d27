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

// The client size that gives a window the designed `outer` size inside a
// `frame` of that thickness, but never less than the designed `client` area:
// where the frame is thicker than designed (a title bar that the toolkit draws
// itself on Wayland), the window grows instead of clipping its controls.
[[nodiscard]] QSize ClientSizeWithin(QSize outer, QSize frame, QSize client);

// The top-level widget of a form: a sizeable window with minimise and
// maximise boxes, placed at its designed position with its designed outer
// size once the window system has told the size of its frame.
class QtFormWidget : public QWidget {
public:
    QtFormWidget(QPoint topLeft, QSize outer, QSize client);

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fitOuterSize();

    QSize outer_;
    QSize client_;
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
    QtFormWindow(const TFormDescription& description, double scale);

    std::unique_ptr<QtFormWidget> widget_;
    std::map<std::string, std::unique_ptr<TControl>> controls_;
};
