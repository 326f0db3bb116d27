#pragma once

#include <QString>

class QWidget;

enum class MessageButtons { Ok, YesNoCancel };
enum class MessageIcon { None, Error };
enum class MessageResult { Ok, Yes, No, Cancel };

struct MessageBoxStyle {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    bool fixedPitch = false; // a monospaced font, for text laid out in columns
};

// A modal box with `text` shown as plain text, titled `caption`, blocking every
// other window of the application. Yes is the default of Yes/No/Cancel; closing
// the box (its close button or Escape) gives Cancel there.
[[nodiscard]] MessageResult ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, const MessageBoxStyle& style);
