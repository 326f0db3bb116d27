#pragma once

#include "MessageBox.h"

#include <QString>

class QWidget;

// A modal box with `text` shown as plain text, titled `caption`, blocking every
// other window of the application. Yes is the default of Yes/No/Cancel; closing
// the box (its close button or Escape) gives Cancel there.
[[nodiscard]] MessageResult ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, const MessageBoxStyle& style);

// Closes the question box kept open after the last question of a series, at
// once: before the application goes, which would leave an ownerless one behind.
void CloseKeptQuestion();
