#include "QtMessageBox.h"

#include "QuestionDialog.h"

#include <QMessageBox>
#include <QPointer>

namespace {

// The question box of the series being asked, kept open between its questions.
QPointer<QuestionDialog>& keptQuestion()
{
    static QPointer<QuestionDialog> kept;
    return kept;
}

MessageResult askQuestion(QWidget* owner, const QString& text, const QString& caption,
                          const MessageBoxStyle& style)
{
    QPointer<QuestionDialog>& kept = keptQuestion();
    if (kept && !kept->fits(owner, caption, style)) {
        kept->retire();
        kept = nullptr;
    }
    if (!kept)
        kept = new QuestionDialog(owner, caption, style); // owned by `owner`, or deletes itself
    return kept->ask(text);
}

MessageResult tell(QWidget* owner, const QString& text, const QString& caption, const MessageBoxStyle& style)
{
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(style.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    (void)box.exec();
    return MessageResult::Ok; // OK, Escape, or closed
}

} // namespace

void CloseKeptQuestion()
{
    delete keptQuestion().data(); // the QPointer clears itself
}

MessageResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                             const MessageBoxStyle& style)
{
    if (style.buttons == MessageButtons::YesNoCancel)
        return askQuestion(owner, text, caption, style);
    // A box that follows a series of questions (an error that ends it) opens
    // on its own, not over the last question.
    if (QuestionDialog* kept = keptQuestion())
        kept->retire();
    return tell(owner, text, caption, style);
}
