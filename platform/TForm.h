#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

// Base of the program's forms: a sizeable top-level window with minimise and
// maximise boxes, the classic 8-point sans font, placed at its designed
// position with its designed outer size.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

protected:
    // Where the form's frame goes and how large it is, in pixels at 96 dpi.
    // Where the window system draws no frame, the client area gets
    // `fallbackClient` instead.
    void SetDesignedBounds(QPoint topLeft, QSize outer, QSize fallbackClient);

    void showEvent(QShowEvent* event) override;

private:
    void fitOuterSize();

    QSize outer_;
    bool fitted_ = false;
};
