#pragma once

#include "MessageBox.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMargins>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QEventLoop;
class QLabel;
class QPushButton;

// The box of a prompt series (TPromptSeries.h): Yes/No/Cancel questions in a
// box of one size and one place. Its width is that of `sizingText` (the
// widest text of the series), it is placed once, centred on its owner and
// inside the screen's available area, and it stays shown from one question
// to the next, so that the activation never leaves it and keys typed ahead
// answer the next questions (also those typed while an answer is being
// taken: they wait for the next question). Deleting it closes it. Yes is the default;
// Escape and the close box give Cancel; an unmodified key of a button's
// access key presses it. The buttons' texts and access keys are Qt's own, in
// the user's language where Qt's translations are installed ("&Yes", "&No",
// "Cancel"; "&Ja", "&Nein", "Abbrechen" in German: y or j, and n).
class QuestionDialog final : public QDialog {
public:
    QuestionDialog(QWidget* owner, const QString& caption, const MessageBoxStyle& style);

    // Shows `text` and waits for the answer.
    [[nodiscard]] MessageResult ask(const QString& text);

    void reject() override; // Escape and the close box
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // keys typed ahead
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void answer(MessageResult result);
    void fitAndPlace(const QString& text, const QMargins& frame);
    void sizeToWidestText(const QMargins& frame);
    void placeOverOwner(const QMargins& frame);

    QLabel* text_ = nullptr;
    QPushButton* yes_ = nullptr;
    QPushButton* no_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString sizingText_;
    bool fixedPitch_ = false;
    bool placed_ = false;
    bool frameUnknown_ = false; // placed before the window system told its frame
    QEventLoop* waiting_ = nullptr; // the loop of the question being asked
    std::optional<MessageResult> answer_;
    std::vector<std::unique_ptr<QKeyEvent>> typedAhead_; // after the answer, before the next question
};
