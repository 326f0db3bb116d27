#pragma once

#include <string>

enum class MessageButtons { Ok, YesNoCancel };
enum class MessageIcon { None, Error };
enum class MessageResult { Ok, Yes, No, Cancel };

// How a modal message box looks. Yes is the default of Yes/No/Cancel; closing
// the box (its close button or Escape) gives Cancel there.
struct MessageBoxStyle {
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    bool fixedPitch = false; // a fixed-pitch font, for text laid out in columns, lines never wrapped
    // The box is at least as wide as this text needs: boxes of a run that pass
    // the widest text they can show keep one width, and their buttons stay put.
    std::string sizingText;
};
