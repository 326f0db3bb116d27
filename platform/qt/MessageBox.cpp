/*
 * Shows modal boxes in two ways: a message gets a QMessageBox that lives for one call, while a
 * prompt series keeps one question dialog and passes it the text of each question in turn.
 */
#include "QtMessageBox.h"

#include "QuestionDialog.h"

#include <QMessageBox>
#include <QPointer>

namespace {

// A prompt series' box: the question dialog, a child of its owner, deleted
// with the box (or before, with its owner).
class QuestionDialogBox final : public TPromptSeries::Box {
public:
    QuestionDialogBox(QWidget* owner, const QString& caption, const MessageBoxStyle& style)
        : dialog_(new QuestionDialog(owner, caption, style))
    {
    }
    QuestionDialogBox(const QuestionDialogBox&) = delete;
    QuestionDialogBox& operator=(const QuestionDialogBox&) = delete;
    ~QuestionDialogBox() override { delete dialog_.data(); }

    MessageResult Ask(const std::string& text) override
    {
        if (!dialog_)
            return MessageResult::Cancel; // its owner has gone
        // This runs a nested event loop, in which the owner may delete the dialog; ask then
        // returns Cancel by itself.
        return dialog_->ask(QString::fromStdString(text));
    }

private:
    // Turns null when the owner deletes its child dialog first, so the destructor's delete then
    // does nothing instead of freeing it twice.
    QPointer<QuestionDialog> dialog_;
};

} // namespace

std::unique_ptr<TPromptSeries::Box> OpenQuestionDialog(QWidget* owner, const QString& caption,
                                                       const MessageBoxStyle& style)
{
    return std::make_unique<QuestionDialogBox>(owner, caption, style);
}

MessageResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                             const MessageBoxStyle& style)
{
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    // An error gets the critical icon, and a style with another icon gets none.
    box.setIcon(style.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    (void)box.exec();
    return MessageResult::Ok; // OK, Escape, or closed
}
