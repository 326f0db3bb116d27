#include "TForm.h"

#include <QFont>
#include <QShowEvent>
#include <QTimer>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif); // where that face is missing, the system's sans
    setFont(font);
}

void TForm::SetDesignedBounds(QPoint topLeft, QSize outer, QSize fallbackClient)
{
    outer_ = outer;
    fitted_ = false;
    resize(fallbackClient);
    move(topLeft); // a top-level position is that of its frame
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!fitted_ && outer_.isValid()) {
        fitOuterSize();
        // The window manager may add its frame only after mapping.
        QTimer::singleShot(0, this, &TForm::fitOuterSize);
    }
}

void TForm::fitOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return; // no frame from the window system: keep the fallback client area
    fitted_ = true;
    resize(outer_ - frame);
}
