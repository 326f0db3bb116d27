#pragma once

#include "MessageBox.h"
#include "Win32Api.h"

#include <string>

// The MessageBoxW flags for `style`: Yes/No/Cancel with Yes as the default and
// no icon, or OK with the error icon; modal to `owner`, or to every window of
// the program when there is none.
[[nodiscard]] UINT MessageBoxFlags(const MessageBoxStyle& style, bool owned);

// The answer for what MessageBoxW returned; throws Exception when the box
// could not be shown (0).
[[nodiscard]] MessageResult MessageResultFrom(int buttonId);

// A modal box over `owner` with `text` (UTF-8, lines ended by "\r\n") and
// `caption`, in MessageBoxW (the questions of a prompt series are asked in
// the question dialog, QuestionDialog.h). With style.fixedPitch the text is
// set in a fixed-pitch font and the box grows to fit it.
[[nodiscard]] MessageResult ShowMessageBox(HWND owner, const std::string& text,
                                           const std::string& caption, const MessageBoxStyle& style);
