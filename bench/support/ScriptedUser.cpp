#include "ScriptedUser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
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
    if (event->type() != QEvent::Expose || !watched->isWindowType())
        return false;
    const auto* window = static_cast<QWindow*>(watched);
    if (!window->isExposed())
        return false;
    QWidget* widget = widgetOf(window);
    if (widget == nullptr || widget->property(HandledProperty).toBool())
        return false;

    if (widget == awaited_) {
        awaited_ = nullptr;
        QMetaObject::invokeMethod(this, std::exchange(whenExposed_, {}), Qt::QueuedConnection);
        return false;
    }
    if (!widget->isModal())
        return false;
    widget->setProperty(HandledProperty, true);
    onStep_("modal exposed");
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->button(QMessageBox::Yes) != nullptr)
        shown_.push_back(Clock::now());
    // Acted on from the modal's own loop, once the expose is done.
    QMetaObject::invokeMethod(
        this,
        [this, modal = QPointer<QWidget>(widget)] {
            if (modal != nullptr)
                act(modal);
        },
        Qt::QueuedConnection);
    return false;
}

void ScriptedUser::act(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (box->button(QMessageBox::Yes) != nullptr) {
            answerPrompt(box);
        } else {
            problems_ << QStringLiteral("error box: ") + box->text();
            box->close();
        }
    } else if (qobject_cast<QFileDialog*>(modal) != nullptr) {
        chooseFile(modal);
    } else {
        problems_ << QStringLiteral("unscripted modal window: ") + modal->windowTitle();
        modal->close();
    }
}

void ScriptedUser::answerPrompt(QMessageBox* box)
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
    } else if (QAbstractButton* button = box->button(answer)) {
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
