#pragma once

#include "MessageBox.h"
#include "TPromptSeries.h"

#include <QString>

#include <memory>

class QWidget;

// A modal box with `text` shown as plain text, titled `caption`, blocking every
// other window of the application; OK is its one button (a question is asked
// in a prompt series' box).
[[nodiscard]] MessageResult ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, const MessageBoxStyle& style);

// The box of a prompt series over `owner`: a question dialog (QuestionDialog.h),
// shown at the first question and closed when the box is destroyed.
[[nodiscard]] std::unique_ptr<TPromptSeries::Box> OpenQuestionDialog(QWidget* owner, const QString& caption,
                                                                     const MessageBoxStyle& style);
