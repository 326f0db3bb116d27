#include "QuestionDialog.h"

#include "FixedPitchFont.h"
#include "KeyboardFocus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The window a box is placed over: its owner's; with none, the active window,
// or else the program's one window shown.
const QWidget* anchorFor(const QWidget* box)
{
    if (const QWidget* owner = box->parentWidget())
        return owner->window();
    if (const QWidget* active = QApplication::activeWindow(); active != nullptr && active != box)
        return active;
    const QWidget* shown = nullptr;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == box || !window->isVisible() || !window->isWindow())
            continue;
        if (shown != nullptr)
            return nullptr; // more than one: none to prefer
        shown = window;
    }
    return shown;
}

// The screen a box over `owner` opens on.
QScreen* screenFor(const QWidget* owner)
{
    if (owner != nullptr) {
        if (QScreen* under = QGuiApplication::screenAt(owner->frameGeometry().center()))
            return under;
        return owner->screen();
    }
    return QGuiApplication::primaryScreen();
}

// The frame the window system draws around `window` (none before it is
// shown). A box gets one as thick as its owner's.
QMargins frameOf(const QWidget* window)
{
    if (window == nullptr || !window->isVisible())
        return {};
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// `box` moved as little as it takes to lie inside `area`; its top left
// corner wins where it is larger (the title bar stays reachable).
QRect keptInside(QRect box, const QRect& area)
{
    if (!area.isValid())
        return box;
    box.moveRight(std::min(box.right(), area.right()));
    box.moveBottom(std::min(box.bottom(), area.bottom()));
    box.moveLeft(std::max(box.left(), area.left()));
    box.moveTop(std::max(box.top(), area.top()));
    return box;
}

// A standard button's text as Qt's own boxes show it, with its access key, in
// the language of the translations loaded (TApplication); English without.
QString standardButtonText(const char* english)
{
    return QCoreApplication::translate("QPlatformTheme", english);
}

QPushButton* addButton(QHBoxLayout* row, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(true);
    row->addWidget(button);
    return button;
}

} // namespace

QuestionDialog::QuestionDialog(QWidget* owner, const QString& caption, const MessageBoxStyle& style)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      sizingText_(QString::fromStdString(style.sizingText)), fixedPitch_(style.fixedPitch)
{
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(false); // the lines of a dump are kept whole
    text_->setTextInteractionFlags(Qt::TextInteractionFlags(
        this->style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    if (fixedPitch_)
        text_->setFont(SystemFixedPitchFont());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    yes_ = addButton(buttons, standardButtonText("&Yes"), this);
    no_ = addButton(buttons, standardButtonText("&No"), this);
    cancel_ = addButton(buttons, standardButtonText("Cancel"), this);
    yes_->setDefault(true);
    connect(yes_, &QPushButton::clicked, this, [this] { answer(MessageResult::Yes); });
    connect(no_, &QPushButton::clicked, this, [this] { answer(MessageResult::No); });
    connect(cancel_, &QPushButton::clicked, this, [this] { answer(MessageResult::Cancel); });
    for (QWidget* keyTaker : {static_cast<QWidget*>(this), static_cast<QWidget*>(yes_), static_cast<QWidget*>(no_),
                              static_cast<QWidget*>(cancel_)})
        keyTaker->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addSpacing(layout->spacing());
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // its size follows its contents only
}

MessageResult QuestionDialog::ask(const QString& text)
{
    answer_.reset();
    if (!placed_) {
        const QMargins frame = frameOf(anchorFor(this));
        fitAndPlace(text, frame);
        show();
        TakeKeyboardFocus(*this);
        // With no framed window to go by, the frame is known once shown, or
        // once the window manager has framed the box (see moveEvent).
        const QMargins shownFrame = frameOf(this);
        if (shownFrame != frame && !shownFrame.isNull())
            fitAndPlace(text, shownFrame);
        frameUnknown_ = frame.isNull() && shownFrame.isNull();
        placed_ = true;
    } else {
        text_->setText(text);
    }
    yes_->setDefault(true); // each question starts on Yes
    yes_->setFocus();

    const QPointer<QuestionDialog> alive(this);
    QEventLoop loop;
    waiting_ = &loop;
    // Keys typed while the last answer was taken answer this question first;
    // those past its answer are kept again for the next (eventFilter).
    std::vector<std::unique_ptr<QKeyEvent>> ahead;
    ahead.swap(typedAhead_);
    for (const std::unique_ptr<QKeyEvent>& key : ahead) {
        QCoreApplication::sendEvent(focusWidget() != nullptr ? focusWidget() : this, key.get());
        if (!alive)
            return MessageResult::Cancel;
    }
    if (!answer_)
        loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return MessageResult::Cancel;
    waiting_ = nullptr;
    return answer_.value_or(MessageResult::Cancel);
}

void QuestionDialog::reject()
{
    answer(MessageResult::Cancel);
}

void QuestionDialog::done(int /*result*/)
{
    answer(MessageResult::Cancel); // closed by other means than its buttons
}

void QuestionDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    if (!frameUnknown_)
        return;
    const QMargins frame = frameOf(this);
    if (frame.isNull())
        return;
    frameUnknown_ = false; // once: from now on the box keeps its place
    const QString shown = text_->text();
    fitAndPlace(shown, frame);
}

// Qt hands over every key that has come in before the loop of an answered
// question ends: a key that comes after the answer is kept for the next
// question, instead of answering this one again.
bool QuestionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && waiting_ != nullptr
        && answer_) {
        typedAhead_.emplace_back(static_cast<QKeyEvent*>(event)->clone());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void QuestionDialog::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) == 0) {
        for (QPushButton* button : {yes_, no_, cancel_}) {
            const QKeySequence mnemonic = button->shortcut();
            if (!mnemonic.isEmpty() && mnemonic[0].key() == event->key()) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event); // Enter, Escape
}

void QuestionDialog::answer(MessageResult result)
{
    if (waiting_ == nullptr || answer_)
        return; // keys typed past the last question of a series; a second click before the next question
    answer_ = result;
    waiting_->quit();
}

// As wide as the widest text of the series needs, but no wider than the
// screen's available area: a longer line is cut there.
void QuestionDialog::fitAndPlace(const QString& text, const QMargins& frame)
{
    sizeToWidestText(frame);
    text_->setText(text);
    layout()->activate();
    placeOverOwner(frame);
}

void QuestionDialog::sizeToWidestText(const QMargins& frame)
{
    ensurePolished();
    text_->setText(sizingText_);
    text_->setMaximumWidth(QWIDGETSIZE_MAX);
    text_->setMinimumWidth(0);
    text_->setMinimumWidth(text_->sizeHint().width());
    layout()->activate();
    const QScreen* screen = screenFor(anchorFor(this));
    if (screen == nullptr)
        return;
    const int room = screen->availableGeometry().width() - frame.left() - frame.right();
    if (width() > room) {
        const int cut = std::max(0, text_->minimumWidth() - (width() - room));
        text_->setMinimumWidth(cut);
        text_->setMaximumWidth(cut);
        layout()->activate();
    }
}

void QuestionDialog::placeOverOwner(const QMargins& frame)
{
    const QWidget* owner = anchorFor(this);
    const QScreen* screen = screenFor(owner);
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    QRect outer(QPoint(0, 0), size().grownBy(frame));
    outer.moveCenter(owner != nullptr && owner->isVisible() ? owner->frameGeometry().center() : area.center());
    move(keptInside(outer, area).topLeft()); // a window's position is that of its frame
}
