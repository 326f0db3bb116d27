#pragma once

enum class MessageButtons { Ok, YesNoCancel };
enum class MessageIcon { None, Error };
enum class MessageResult { Ok, Yes, No, Cancel };

// How a modal message box looks. Yes is the default of Yes/No/Cancel; closing
// the box (its close button or Escape) gives Cancel there.
struct MessageBoxStyle {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    bool fixedPitch = false; // a fixed-pitch font, for text laid out in columns
};
