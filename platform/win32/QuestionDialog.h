#pragma once

#include "MessageBox.h"
#include "Win32Api.h"

#include <string>

// A Yes/No/Cancel question in a dialog of our own, in the look of the
// system's message box (no icon, Yes the default, Escape and the close box
// give Cancel, y and n press Yes and No), modal to `owner`. Its text is in a
// fixed-pitch font with style.fixedPitch; it is as wide as the widest of its
// text and style.sizingText need, centred on `owner` and kept inside the
// work area. The dialog stays open from one question of a series (same
// owner, caption and style) to the next, with the owner kept disabled, so
// that the activation never leaves it and keys typed ahead answer the next
// questions. It closes once the program's loop takes its messages again with
// no question asked, or before another box opens.
[[nodiscard]] MessageResult AskQuestion(HWND owner, const std::string& text, const std::string& caption,
                                        const MessageBoxStyle& style);

// Closes the dialog kept after the last question now, if there is one.
void CloseKeptQuestion() noexcept;

// A property of the question dialog: the number of the question it is asking,
// from 1 on, for tools that follow the prompts (the window stays the same).
inline constexpr wchar_t QuestionNumberProperty[] = L"TarnwickQuestionNumber";
