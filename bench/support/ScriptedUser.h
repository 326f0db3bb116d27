#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

// Plays the user inside the program's own process, for the benchmarks. It
// reacts to events (no polling, so it adds no wait of its own) and acts from
// the modal window's event loop: a file dialog gets the next scripted name
// typed in and accepted; a prompt (a box with Yes, No and Cancel buttons,
// Qt's own message box or the program's question box, which an Open keeps
// open from its first question to its last) gets the answer the answerer
// gives; any other box is an error: its text is kept and the box closed.
//
// A prompt counts as shown at the event that starts drawing it, before any
// of it is drawn: a new box's first expose; in a box that stays open, its
// first update request (or else its text label's first paint) once the
// label's text differs from the question last answered there (each question
// of a series names its own offset, so no two are alike).
class ScriptedUser : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    // The button to press at prompt number `prompt`, counted from 0.
    using Answerer = std::function<QMessageBox::StandardButton(int prompt)>;

    // With `keys`, Yes is answered with Enter and No with N, as a user at the
    // keyboard does; otherwise the button is clicked.
    ScriptedUser(QStringList fileNames, Answerer answerer, bool keys = false);
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // Called with a short description at each step the user takes.
    void OnStep(std::function<void(const char* step)> observer) { onStep_ = std::move(observer); }

    // Runs `action` from the event loop once `window` is first exposed.
    void WhenExposed(QWidget* window, std::function<void()> action);

    [[nodiscard]] int Prompts() const { return int(shown_.size()); }
    [[nodiscard]] bool AllFileNamesUsed() const { return fileNames_.isEmpty(); }
    // Error boxes and modal windows nobody scripted, as text.
    [[nodiscard]] const QStringList& Problems() const { return problems_; }

    // When each prompt was shown, and when its answer was given.
    [[nodiscard]] const std::vector<Clock::time_point>& PromptShown() const { return shown_; }
    [[nodiscard]] const std::vector<Clock::time_point>& PromptAnswered() const { return answered_; }
    void ForgetPrompts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void exposed(QObject* watched);
    void promptDrawn();
    void promptShown(QWidget* box, QLabel* label, Clock::time_point when);
    void actSoon(QWidget* modal);
    void act(QWidget* modal);
    void answerPrompt(QWidget* box);
    void chooseFile(QWidget* dialog);

    QStringList fileNames_;
    Answerer answerer_;
    bool keys_;
    QStringList problems_;
    std::vector<Clock::time_point> shown_;
    std::vector<Clock::time_point> answered_;
    QWidget* awaited_ = nullptr;
    std::function<void()> whenExposed_;
    std::function<void(const char*)> onStep_ = [](const char*) {};
    // The prompt box last met, the label that shows its text, and that text
    // as it was when the box was last handled.
    QPointer<QWidget> promptBox_;
    QPointer<QLabel> promptLabel_;
    QString promptText_;
};
