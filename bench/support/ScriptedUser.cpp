#include "ScriptedUser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

const char* const HandledProperty = "tarnwickBenchHandled";

// The top-level widget whose native window is `window`.
QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

QString labelOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes: return QStringLiteral("Yes");
    case QMessageBox::No: return QStringLiteral("No");
    case QMessageBox::Cancel: return QStringLiteral("Cancel");
    default: return {};
    }
}

// The box's push button shown with `label` (its mnemonic mark left out).
QPushButton* buttonOf(QWidget* box, const QString& label)
{
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->isVisible() && button->text().remove(u'&') == label)
            return button;
    return nullptr;
}

// A dialog asking Yes, No or Cancel: Qt's message box or the program's own.
bool isPrompt(QWidget* modal)
{
    if (qobject_cast<QDialog*>(modal) == nullptr || qobject_cast<QFileDialog*>(modal) != nullptr)
        return false;
    for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        if (buttonOf(modal, labelOf(button)) == nullptr)
            return false;
    return true;
}

// The label that shows the box's text (a message box has one for its icon too).
QLabel* textLabelOf(QWidget* box)
{
    if (auto* messageBox = qobject_cast<QMessageBox*>(box)) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->text() == messageBox->text())
                return label;
        return nullptr;
    }
    return box->findChild<QLabel*>();
}

Qt::Key keyFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes: return Qt::Key_Return; // the default button
    case QMessageBox::No: return Qt::Key_N;
    default: return Qt::Key_Escape;
    }
}

} // namespace

ScriptedUser::ScriptedUser(QStringList fileNames, Answerer answerer, bool keys)
    : fileNames_(std::move(fileNames)), answerer_(std::move(answerer)), keys_(keys)
{
    QApplication::instance()->installEventFilter(this);
}

ScriptedUser::~ScriptedUser()
{
    QApplication::instance()->removeEventFilter(this);
}

void ScriptedUser::WhenExposed(QWidget* window, std::function<void()> action)
{
    awaited_ = window;
    whenExposed_ = std::move(action);
}

void ScriptedUser::ForgetPrompts()
{
    shown_.clear();
    answered_.clear();
}

bool ScriptedUser::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::UpdateRequest && watched == promptBox_.data())
        || (event->type() == QEvent::Paint && watched == promptLabel_.data()))
        promptDrawn();
    else if (event->type() == QEvent::Expose && watched->isWindowType())
        exposed(watched);
    return false;
}

// A window exposed: the one awaited, or a modal window met for the first time.
void ScriptedUser::exposed(QObject* watched)
{
    const auto* window = static_cast<QWindow*>(watched);
    if (!window->isExposed())
        return;
    QWidget* widget = widgetOf(window);
    if (widget == nullptr || widget->property(HandledProperty).toBool())
        return;

    if (widget == awaited_) {
        awaited_ = nullptr;
        QMetaObject::invokeMethod(this, std::exchange(whenExposed_, {}), Qt::QueuedConnection);
        return;
    }
    if (!widget->isModal())
        return;
    const Clock::time_point now = Clock::now(); // before the box is looked at
    widget->setProperty(HandledProperty, true);
    onStep_("modal exposed");
    if (isPrompt(widget))
        promptShown(widget, textLabelOf(widget), now);
    actSoon(widget);
}

// The prompt box about to be drawn again: a new question when its label's text
// is not the one last answered there. The box stays open between questions,
// so nothing else marks the next one. The text change asks for an update,
// which the box's update request carries out in the question's own loop; the
// label's paint, which comes within it, is there in case a repaint is ever
// made without that request.
void ScriptedUser::promptDrawn()
{
    QWidget* box = promptBox_;
    if (box == nullptr || promptLabel_ == nullptr || !box->isVisible()
        || promptLabel_->text() == promptText_)
        return;
    promptShown(box, promptLabel_, Clock::now());
    actSoon(box);
}

void ScriptedUser::promptShown(QWidget* box, QLabel* label, Clock::time_point when)
{
    shown_.push_back(when);
    promptBox_ = box;
    promptLabel_ = label;
    promptText_ = label != nullptr ? label->text() : QString();
}

// Acted on from the modal's own loop, once the event at hand is done.
void ScriptedUser::actSoon(QWidget* modal)
{
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<QWidget>(modal)] {
            if (guard != nullptr)
                act(guard);
        },
        Qt::QueuedConnection);
}

void ScriptedUser::act(QWidget* modal)
{
    if (isPrompt(modal)) {
        answerPrompt(modal);
    } else if (qobject_cast<QFileDialog*>(modal) != nullptr) {
        chooseFile(modal);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        problems_ << QStringLiteral("error box: ") + box->text();
        box->close();
    } else {
        problems_ << QStringLiteral("unscripted modal window: ") + modal->windowTitle();
        modal->close();
    }
}

void ScriptedUser::answerPrompt(QWidget* box)
{
    const QMessageBox::StandardButton answer = answerer_(int(answered_.size()));
    answered_.push_back(Clock::now());
    if (keys_) {
        // As a key press reaches the box: to its focus widget, press then release.
        QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
        const QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, keyFor(answer), Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        if (guard != nullptr) {
            QKeyEvent release(QEvent::KeyRelease, keyFor(answer), Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        }
    } else if (QPushButton* button = buttonOf(box, labelOf(answer))) {
        button->click();
    } else {
        problems_ << QStringLiteral("the prompt has no such button");
        box->close();
    }
}

void ScriptedUser::chooseFile(QWidget* modal)
{
    auto* dialog = static_cast<QDialog*>(modal);
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (fileNames_.isEmpty() || edit == nullptr) {
        problems_ << QStringLiteral("a file dialog with no name scripted for it");
        dialog->reject();
        return;
    }
    // Without keyboard focus (offscreen) the name offered in the file list
    // stays selected and would win over the typed one.
    for (auto* view : modal->findChildren<QAbstractItemView*>())
        if (view->selectionModel() != nullptr)
            view->selectionModel()->clearSelection();
    edit->setText(fileNames_.takeFirst());
    dialog->accept(); // QFileDialog's accept, through its public base
    onStep_("file chosen");
}
