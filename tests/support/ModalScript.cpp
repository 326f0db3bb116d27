/*
 * Answers modal windows from inside the call that blocks on them. run() starts a short timer and
 * then the action; while a modal's event loop spins, poll() finds the active modal, stamps it as
 * handled and gives it to the next queued step. The builder methods queue those steps, which
 * record what the window shows with describe() before they answer it. A second, single-shot timer
 * sends keys one by one, independent of the steps. Steps have to be queued in the order in which
 * the windows will appear.
 */
#include "ModalScript.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Dynamic property that holds the handledKey() stamp on the widget itself, so the mark goes away
// with the widget. Unset, it reads as an empty string, which equals no key, since a key has at
// least a number and a line break.
const char* const HandledProperty = "tarnwickScriptHandled";

bool isBox(QWidget* modal);
QString textOf(QWidget* box);

// A question box stays open from one question to the next: what a script
// has handled is the box's text as the script met it.
QString handledKey(int script, QWidget* modal)
{
    // Script 3 on a box asking "Save?" gives "3", a line break and "Save?". When the same box
    // moves on to "Overwrite?" the key differs and poll() meets it again. A file dialog has no
    // text in its key, so one script handles it once.
    return QString::number(script) + u'\n' + (isBox(modal) ? textOf(modal) : QString());
}

// A message box of Qt's own or a question box of ours: a dialog with push
// buttons that is no file dialog.
bool isBox(QWidget* modal)
{
    // QMessageBox and QFileDialog both derive from QDialog, so the file dialog has to be ruled out
    // by name. Hidden push buttons count here too, unlike in buttonOf() and describe().
    return qobject_cast<QDialog*>(modal) != nullptr && qobject_cast<QFileDialog*>(modal) == nullptr
           && !modal->findChildren<QPushButton*>().isEmpty();
}

QString textOf(QWidget* box)
{
    // Outside QMessageBox the first label found is taken as the question, so a dialog with several
    // labels must have its text in the one that findChild() meets first. Without a label the text
    // is empty.
    if (auto* messageBox = qobject_cast<QMessageBox*>(box))
        return messageBox->text();
    const auto* label = box->findChild<QLabel*>();
    return label != nullptr ? label->text() : QString();
}

// The label that shows the box's text (a message box has one for its icon too).
QLabel* textLabelOf(QWidget* box)
{
    const QString text = textOf(box);
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// A standard button's text without its access key, in the language of Qt's
// translations that the application loaded (English without).
QString buttonText(QMessageBox::StandardButton button)
{
    // translate() gives back the English source when no translation is loaded. The source strings
    // must match Qt's own, "&" included, or the lookup misses.
    const auto shown = [](const char* english) {
        return QCoreApplication::translate("QPlatformTheme", english).remove(u'&');
    };
    // Pressing another standard button on a box that is no QMessageBox needs a case here, because
    // buttonOf() finds such buttons by their text.
    switch (button) {
    case QMessageBox::Yes: return shown("&Yes");
    case QMessageBox::No: return shown("&No");
    case QMessageBox::Cancel: return shown("Cancel");
    case QMessageBox::Ok: return shown("OK");
    default: return {};
    }
}

QAbstractButton* buttonOf(QWidget* box, QMessageBox::StandardButton button)
{
    // A QMessageBox knows its standard buttons by value, whatever their text. Other boxes are
    // searched by visible text, with access keys removed on both sides. Null means that the box
    // has no such button.
    if (auto* messageBox = qobject_cast<QMessageBox*>(box))
        return messageBox->button(button);
    for (QPushButton* candidate : box->findChildren<QPushButton*>())
        if (candidate->isVisible() && candidate->text().remove(u'&') == buttonText(button))
            return candidate;
    return nullptr;
}

SeenBox describe(QWidget* box)
{
    // Has to run before the box is answered, since an answer may close it or replace its text with
    // the next question.
    SeenBox seen;
    seen.title = box->windowTitle();
    seen.text = textOf(box);
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    seen.icon = messageBox != nullptr ? messageBox->icon() : QMessageBox::NoIcon;
    seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
    QList<QPushButton*> buttons;
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->isVisible())
            buttons << button;
    // findChildren() follows the object tree, not the layout, so the buttons are sorted by their x
    // position on the screen to read left to right.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    for (QPushButton* button : buttons) {
        seen.buttonLabels << button->text();
        seen.buttons << button->text().remove(u'&');
        if (button->isDefault())
            seen.defaultButton = button->text().remove(u'&');
    }
    if (QLabel* label = textLabelOf(box)) {
        seen.textFormat = messageBox != nullptr ? messageBox->textFormat() : label->textFormat();
        // Judged by the glyphs' advances (some monospaced faces do not say so).
        const QFontMetrics metrics(label->font());
        // The sample mixes narrow and wide glyphs, each compared with "W". The loop over the
        // literal also reaches its terminating zero, which the c != 0 test passes over.
        const int width = metrics.horizontalAdvance(u'W');
        seen.fixedPitch = true;
        for (char16_t c : u"il0F- ")
            if (c != 0 && metrics.horizontalAdvance(QChar(c)) != width)
                seen.fixedPitch = false;
        // With no flags, size() keeps line breaks: it gives the widest line's width and the height
        // of all lines together. A label smaller than that in either direction, or one that wraps
        // words, does not show its lines whole.
        const QSize text = metrics.size(0, seen.text);
        seen.linesWhole = !label->wordWrap() && label->width() >= text.width()
                          && label->height() >= text.height();
    }
    seen.width = box->width();
    seen.frame = box->frameGeometry();
    // Compares widths alone: a box 800 wide on a 1024 wide screen counts as on screen wherever it
    // stands. Position can be judged from frame and available.
    if (const QScreen* screen = box->screen()) {
        seen.available = screen->availableGeometry();
        seen.onScreen = box->frameGeometry().width() <= screen->availableGeometry().width();
    }
    // Stays a null rectangle for a box without a parent.
    if (const QWidget* owner = box->parentWidget())
        seen.ownerFrame = owner->window()->frameGeometry();
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != box && window->isModal() && window->isVisible())
            seen.othersShown << window->windowTitle();
    return seen;
}

SeenDialog describe(QFileDialog* dialog)
{
    SeenDialog seen;
    seen.title = dialog->windowTitle();
    seen.nameFilters = dialog->nameFilters();
    seen.selectedNameFilter = dialog->selectedNameFilter();
    // The object name belongs to Qt's own dialog widgets; a dialog without that field leaves the
    // offered name empty.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        seen.offeredFileName = edit->text();
    seen.saving = dialog->acceptMode() == QFileDialog::AcceptSave;
    seen.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    seen.defaultSuffix = dialog->defaultSuffix();
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible())
            seen.buttonLabels << button->text();
    return seen;
}

template <class Widget>
Widget* expectModal(QWidget* modal, const char* kind)
{
    // Adds a failure but does not stop the test. The caller gets null and still has to close the
    // modal, or the blocking call would never return.
    auto* widget = qobject_cast<Widget*>(modal);
    if (widget == nullptr)
        ADD_FAILURE() << "expected a " << kind << ", got " << modal->metaObject()->className()
                      << " titled \"" << modal->windowTitle().toStdString() << "\"";
    return widget;
}

bool expectBox(QWidget* modal)
{
    if (isBox(modal))
        return true;
    ADD_FAILURE() << "expected a message box, got " << modal->metaObject()->className() << " titled \""
                  << modal->windowTitle().toStdString() << "\"";
    return false;
}

void typeFileName(QFileDialog* dialog, const QString& path)
{
    // ASSERT_NE leaves with a bare return, so this helper must stay void.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr) << "the dialog has no file name field";
    // Typing into the focused field replaces the offered name's selection in
    // the file list; without focus (offscreen) that has to be done by hand.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel() != nullptr)
            view->selectionModel()->clearSelection();
    edit->setText(path);
}

} // namespace

ModalScript::ModalScript()
{
    // Counts the scripts of the whole test program. A box stamped by an earlier script thus
    // carries another number and is new to this one.
    static int scripts = 0;
    serial_ = ++scripts;
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
    // Single-shot because typeNext() starts it again with the next key's own delay.
    typingTimer_.setSingleShot(true);
    connect(&typingTimer_, &QTimer::timeout, this, &ModalScript::typeNext);
}

ModalScript& ModalScript::add(Step step)
{
    steps_.push_back(std::move(step));
    return *this;
}

// Types `path` into the file dialog and presses its accept button; null when
// the modal is no file dialog (then it is closed).
QFileDialog* ModalScript::typeAndAccept(QWidget* modal, const QString& path)
{
    auto* dialog = expectModal<QFileDialog>(modal, "file dialog");
    if (dialog == nullptr) {
        modal->close();
        return nullptr;
    }
    // Recorded before typing, so that the name the program offered is seen and not the test's
    // path.
    dialogs_.push_back(describe(dialog));
    typeFileName(dialog, path);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, through its public base
    return dialog;
}

ModalScript& ModalScript::chooseFile(const QString& path)
{
    // The path is captured by value, as the step runs later, inside run().
    return add([this, path](QWidget* modal) { typeAndAccept(modal, path); });
}

ModalScript& ModalScript::cancelDialog()
{
    return add([this](QWidget* modal) {
        if (auto* dialog = expectModal<QFileDialog>(modal, "file dialog"))
            dialogs_.push_back(describe(dialog));
        modal->close();
    });
}

ModalScript& ModalScript::chooseFolderThenCancel(const QString& path)
{
    return add([this, path](QWidget* modal) {
        // Accepting a folder enters it and leaves the dialog open, so reject() is what ends the
        // blocking call. Null means the wrong modal was already closed.
        if (QFileDialog* dialog = typeAndAccept(modal, path)) {
            EXPECT_TRUE(dialog->isVisible()) << "the dialog accepted a folder";
            dialog->reject();
        }
    });
}

ModalScript& ModalScript::typeFileKeys(const QString& path)
{
    return add([this, path](QWidget* modal) {
        auto* dialog = expectModal<QFileDialog>(modal, "file dialog");
        auto* edit = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (edit == nullptr) {
            ADD_FAILURE() << "no file dialog with a file name field";
            modal->close();
            return;
        }
        dialogs_.push_back(describe(dialog));
        edit->clear();
        QTest::keyClicks(edit, path);
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Enter did not take the typed name \"" << path.toStdString() << "\"; the dialog shows "
                          << dialog->directory().path().toStdString() << ", its field holds \""
                          << edit->text().toStdString() << "\"";
            dialog->reject();
        }
    });
}

ModalScript& ModalScript::press(QMessageBox::StandardButton button)
{
    return add([this, button](QWidget* modal) {
        // close() returns a bool; the comma with void() makes this return fit the lambda's plain
        // ones.
        if (!expectBox(modal))
            return modal->close(), void();
        boxes_.push_back(describe(modal));
        QAbstractButton* target = buttonOf(modal, button);
        if (target == nullptr) {
            ADD_FAILURE() << "the box \"" << modal->windowTitle().toStdString()
                          << "\" has no such button";
            modal->close();
            return;
        }
        target->click();
    });
}


ModalScript& ModalScript::pressKey(Qt::Key key)
{
    return add([this, key](QWidget* modal) {
        if (expectBox(modal))
            boxes_.push_back(describe(modal));
        // Sent to the modal itself, not to its focused widget as in typeAhead().
        QTest::keyClick(modal, key);
    });
}

ModalScript& ModalScript::typeAhead(const std::vector<Qt::Key>& keys)
{
    return add([this, keys](QWidget* modal) {
        if (expectBox(modal))
            boxes_.push_back(describe(modal));
        // The target is chosen once for the whole burst. The posted events wait in Qt's queue,
        // which owns them, and are delivered after this step has returned.
        QWidget* target = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
        for (const Qt::Key key : keys) {
            // Letters carry their lower-case text: Key_Y is 24 past Key_A, which gives "y". Other
            // keys, such as Enter, carry none.
            const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(u'a' + (key - Qt::Key_A)))
                                                                      : QString();
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
    });
}

ModalScript& ModalScript::typeKeys(std::vector<Keystroke> keys, QWidget* window)
{
    // Stored while the script is built, not when the step runs, so the last typeKeys() call sets
    // the window for the whole script.
    typingWindow_ = window;
    return add([this, keys = std::move(keys)](QWidget* modal) {
        if (expectBox(modal))
            boxes_.push_back(describe(modal));
        typing_ = keys;
        typed_ = 0;
        // An empty list has no first delay to read, so the timer is left alone.
        if (typing())
            typingTimer_.start(typing_[0].afterMs);
    });
}

ModalScript& ModalScript::answeredByTyping()
{
    return add([this](QWidget* modal) {
        if (expectBox(modal))
            boxes_.push_back(describe(modal));
    });
}

void ModalScript::typeNext()
{
    // A copy, not a reference: this key may open a modal whose step assigns typing_ anew, and the
    // key is still needed for the release. typed_ moves on first, so a nested call takes the next
    // key.
    const Keystroke key = typing_[typed_++];
    if (typing())
        typingTimer_.start(typing_[typed_].afterMs); // before this key: it may open a modal that waits
    QWidget* to = QApplication::activeModalWidget();
    if (to == nullptr)
        to = QApplication::activeWindow();
    if (to == nullptr)
        to = typingWindow_; // offscreen, no window is made active again as the box goes
    if (to != nullptr && to->focusWidget() != nullptr)
        to = to->focusWidget();
    if (to == nullptr)
        return; // no window has the keyboard: the key is lost, as on a desktop
    if (!key.repeat) {
        QTest::keyClick(to, key.key);
        return;
    }
    // Auto-repeat is set by the last argument of the events built here, which keyClick() does not
    // offer. The press may destroy its target; the guarded pointer then turns null and no release
    // is sent.
    const QPointer<QWidget> target(to);
    QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(target, &press);
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(target, &release);
}

ModalScript& ModalScript::closeBox()
{
    return add([this](QWidget* modal) {
        if (expectBox(modal))
            boxes_.push_back(describe(modal));
        modal->close();
    });
}

void ModalScript::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()
        || modal->property(HandledProperty).toString() == handledKey(serial_, modal))
        return;
    // On X, as a user meets it: on screen, and done sizing itself (the window
    // manager may still be framing or resizing it), its size unchanged since
    // the last poll. (Not on Wayland: a compositor without a keyboard, as in
    // the headless tests, makes Qt 6.4 crash painting a focused text field.)
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QWindow* window = modal->windowHandle();
        if (window == nullptr || !window->isExposed())
            return;
        // A modal seen first at 300x120, then at 320x120 and again at 320x120 is answered on the
        // third poll.
        if (modal != settling_ || modal->frameGeometry().size() != settlingSize_) {
            settling_ = modal;
            settlingSize_ = modal->frameGeometry().size();
            return;
        }
    }
    // Stamped before the step runs. The step may bring up the next question in the same box; a
    // stamp made afterwards would hold the new text, and that question would never be met.
    modal->setProperty(HandledProperty, handledKey(serial_, modal));
    if (next_ >= steps_.size()) {
        ADD_FAILURE() << "unscripted modal " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\": "
                      << (isBox(modal) ? textOf(modal).toStdString() : std::string());
        modal->close();
        return;
    }
    // Nothing touches the modal after its step, which may have closed it.
    steps_[next_++](modal);
}

void ModalScript::run(const std::function<void()>& action)
{
    // The timer must run before the action, which does not return until its modals are answered.
    // Neither next_ nor the records are reset, so steps added later continue from here on another
    // run().
    timer_.start();
    action();
    timer_.stop();
    EXPECT_EQ(next_, steps_.size()) << "scripted steps left unused";
}
