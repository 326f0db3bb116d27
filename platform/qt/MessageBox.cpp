#include "QtMessageBox.h"

#include "FixedPitchFont.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSize>
#include <QStyle>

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

// The width a label needs to show `text` in `font`, measured as the label
// itself would show it. Every prompt of a run passes the same text, so the
// measure is kept for the next box while all it depends on stays the same:
// the text, the font, the style and the resolution it is measured at.
int sizingWidth(const QString& text, const QFont& font)
{
    // The font by its description: a QFont kept here would outlive the
    // application, and its font engines with it.
    struct Measured {
        QString text;
        QString font;
        const QStyle* style = nullptr;
        QString styleName;
        qreal dpi = 0;
        int width = -1;
    };
    static Measured last;
    const QStyle* style = QApplication::style();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const qreal dpi = primary != nullptr ? primary->logicalDotsPerInch() : 0;
    const QString fontKey = font.key();
    if (last.width < 0 || last.text != text || last.font != fontKey || last.style != style
        || last.styleName != style->name() || last.dpi != dpi) {
        QLabel widest(text); // a window of its own: measured on the primary screen
        widest.setTextFormat(Qt::PlainText);
        widest.setFont(font);
        last = {text, fontKey, style, style->name(), dpi, widest.minimumSizeHint().width()};
    }
    return last.width;
}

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
    // Qt sizes the box, wrapping its text, when it is shown, on layout
    // requests, and when the style or font changes (a platform theme may send
    // its settings after the box is up); the lines are kept after each. Not
    // before the box is shown: until Qt has sized it, its size means nothing.
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (keepLines_ && isVisible()) {
            if (event->type() == QEvent::Show)
                shown_ = true;
            if (shown_ && (event->type() == QEvent::Show || !settled()))
                keepLines();
        }
        return handled;
    }

private:
    [[nodiscard]] QLabel* label() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

    // As keepLines() left it: Qt's sizing may turn wrapping back on, and the
    // frame is known only once the box is mapped.
    [[nodiscard]] bool settled() const
    {
        const QLabel* text = label();
        return size() == settled_ && frameWidth() == settledFrame_ && (text == nullptr || !text->wordWrap());
    }

    void keepLines()
    {
        QLabel* label = this->label();
        if (label == nullptr || layout() == nullptr)
            return;
        if (label->wordWrap()) // setting it again would drop the label's measures
            label->setWordWrap(false);
        if (!sizingText_.isEmpty())
            label->setMinimumWidth(sizingWidth(sizingText_, label->font()));
        layout()->activate();
        // Its layout's width, whatever size the box had: a size it was given
        // in passing (a window starts at 640 x 480) must not stay.
        int width = layout()->totalMinimumSize().width();
        if (const QScreen* shown = screen())
            width = std::min(width, shown->availableGeometry().width() - frameWidth());
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalMinimumSize().height();
        setFixedSize(width, height);
        settled_ = size();
        settledFrame_ = frameWidth();
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest); // the size is settled
    }

    // The window system's frame, both sides: known only once the box is mapped.
    [[nodiscard]] int frameWidth() const { return frameGeometry().width() - width(); }

    bool keepLines_;
    bool shown_ = false;
    QString sizingText_;
    QSize settled_;
    int settledFrame_ = 0;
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
