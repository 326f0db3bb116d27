#pragma once

#include "MessageBox.h"
#include "TPromptSeries.h"
#include "Win32Api.h"

#include <memory>
#include <string>

// The box of a prompt series (TPromptSeries.h): Yes/No/Cancel questions in a
// dialog of our own, in the look of the system's message box (no icon, Yes
// the default, Escape and the close box give Cancel, the buttons' texts and
// access keys those of the system's boxes in the user's language: y or j,
// and n), modal to `owner`. Its text is in a fixed-pitch font with
// style.fixedPitch; it is as wide as the widest of its text and
// style.sizingText need, centred on `owner` and kept inside the work area.
// It is shown at the first question and stays open from one question to the
// next with the owner kept disabled, so that the activation never leaves it
// and keys typed ahead answer the next questions; destroying the box closes
// it, the owner enabled again first.
[[nodiscard]] std::unique_ptr<TPromptSeries::Box> OpenQuestionDialog(HWND owner, const std::string& caption,
                                                                     const MessageBoxStyle& style);

// A property of the question dialog: the number of the question it is asking,
// from 1 on, for tools that follow the prompts (the window stays the same).
inline constexpr wchar_t QuestionNumberProperty[] = L"TarnwickQuestionNumber";
