#include "QtMessageBox.h"

#include "FixedPitchFont.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <utility>

namespace {

// Lays the buttons out in the order they are added to the box: Yes, No, Cancel.
class AddedOrderStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A message box whose lines never wrap: it grows to its longest line, or to
// that of `sizingText` where that is longer, up to the screen's width. Qt's
// own box wraps text past about 500 pixels.
class LinesKeptMessageBox : public QMessageBox {
public:
    LinesKeptMessageBox(QWidget* owner, bool keepLines, QString sizingText)
        : QMessageBox(owner), keepLines_(keepLines), sizingText_(std::move(sizingText))
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // Qt sizes the box here
        if (keepLines_)
            keepLines();
    }

private:
    void keepLines()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label == nullptr || layout() == nullptr)
            return;
        label->setWordWrap(false);
        layout()->activate();
        const QFontMetrics metrics(label->font());
        const int wider = metrics.size(0, sizingText_).width() - metrics.size(0, label->text()).width();
        int width = std::max(layout()->totalMinimumSize().width() + std::max(wider, 0), this->width());
        if (const QScreen* shown = screen())
            width = std::min(width, shown->availableGeometry().width());
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalMinimumSize().height();
        setFixedSize(width, height);
    }

    bool keepLines_;
    QString sizingText_;
};

} // namespace

MessageResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                             const MessageBoxStyle& style)
{
    AddedOrderStyle buttonOrder; // declared first: it must outlive the box
    const bool keepLines = style.fixedPitch || !style.sizingText.empty();
    LinesKeptMessageBox box(owner, keepLines, QString::fromStdString(style.sizingText));
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(style.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);

    if (style.buttons == MessageButtons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        if (auto* buttons = box.findChild<QDialogButtonBox*>())
            buttons->setStyle(&buttonOrder);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    if (style.fixedPitch)
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setFont(SystemFixedPitchFont());

    switch (box.exec()) {
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    case QMessageBox::Ok: return MessageResult::Ok;
    default: return MessageResult::Cancel; // Cancel, Escape, or closed
    }
}
