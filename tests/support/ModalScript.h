#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <Qt>

#include <cstddef>
#include <functional>
#include <vector>

// What a message box showed when the script met it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;   // texts, left to right as laid out
    QStringList buttonLabels; // the same with their & access keys
    QString defaultButton; // text of the default button
    Qt::TextFormat textFormat = Qt::AutoText;
    bool fixedPitch = false; // every glyph of its text as wide as the next
    bool applicationModal = false;
    int width = 0;           // of the box as shown
    bool linesWhole = false; // every line of its text on one line, none cut
    bool onScreen = false;   // no wider than the screen
    QRect frame;             // the box with its frame, on the screen
    QRect available;         // the screen's available area
    QRect ownerFrame;        // the window it opened over, with its frame
    QStringList othersShown; // titles of the other modal windows shown with it
};

// What a file dialog showed when the script met it.
struct SeenDialog {
    QString title;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString offeredFileName; // the name in its file name field
    bool saving = false;
    bool confirmsOverwrite = false;
    QString defaultSuffix;
    QStringList buttonLabels; // its buttons' texts (Qt's own dialog), with their & access keys
};

// A key typed at the keyboard, pressed and let go `afterMs` after the one
// before it (the first: after the box it is typed on is met). A repeat is
// one the keyboard makes of a key held down.
struct Keystroke {
    int afterMs;
    Qt::Key key;
    bool repeat = false;
};

// Answers the modal boxes and file dialogs that a blocking call opens, one
// scripted step per modal widget, in order. An unscripted modal fails the
// test and is closed, so that nothing hangs; run() fails when steps are left.
class ModalScript : public QObject {
public:
    ModalScript();

    // File dialogs.
    ModalScript& chooseFile(const QString& path);
    ModalScript& cancelDialog();
    // Types `path` and accepts, expecting the dialog to stay open (a folder is
    // entered, not chosen), then cancels.
    ModalScript& chooseFolderThenCancel(const QString& path);
    // Types `path` into the name field key by key, as a user does, and presses
    // Enter there, expecting the dialog to take it (else fails and cancels).
    ModalScript& typeFileKeys(const QString& path);

    // Message boxes.
    ModalScript& press(QMessageBox::StandardButton button);
    ModalScript& pressKey(Qt::Key key); // Enter, Escape, Y, N ...
    ModalScript& closeBox();            // the title bar's close button
    // Keys that reach the box together, as keys typed in a burst while the
    // program is busy: each answers the question shown when its turn comes.
    ModalScript& typeAhead(const std::vector<Qt::Key>& keys);
    // Starts typing `keys` on the box, each when its time comes, as a user
    // types: each goes where keys go then (the focused widget of the active
    // modal, else of the active window, else of `window`), through the
    // shortcuts as a key from the keyboard does, whatever takes it.
    ModalScript& typeKeys(std::vector<Keystroke> keys, QWidget* window);
    // A box that the keys being typed answer: recorded, left to them.
    ModalScript& answeredByTyping();
    [[nodiscard]] bool typing() const { return typed_ < typing_.size(); }

    // Runs `action`; every scripted step must be used by its end.
    void run(const std::function<void()>& action);

    [[nodiscard]] const std::vector<SeenBox>& boxes() const { return boxes_; }
    [[nodiscard]] const std::vector<SeenDialog>& dialogs() const { return dialogs_; }

private:
    using Step = std::function<void(QWidget*)>;
    ModalScript& add(Step step);
    QFileDialog* typeAndAccept(QWidget* modal, const QString& path);
    void poll();
    void typeNext();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int serial_ = 0; // tells this script's handled boxes from an earlier one's
    QPointer<QWidget> settling_; // the modal last seen, and its size then
    QSize settlingSize_;
    std::vector<SeenBox> boxes_;
    std::vector<SeenDialog> dialogs_;
    QTimer timer_;
    std::vector<Keystroke> typing_;
    std::size_t typed_ = 0;
    QPointer<QWidget> typingWindow_;
    QTimer typingTimer_;
};
