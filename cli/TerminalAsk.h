#pragma once

#include "ScanCandidates.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Asks on the console about the candidates of `input` as the window asks in
// its box: the prompt's exact text (BuildPrompt's, with `decimalSeparator`)
// and "Replace? [Y/n/c]" on standard error, the answer a line of standard
// input: y, n or c (any case, or the words), Enter is Yes. Anything else is
// asked again. At the end of standard input, and at a line longer than
// MaxAnswerLine bytes (a stream that is no one's answers, such as
// /dev/zero), throws Error (kind Answers), for this file and every later one.
// `input` must stay in place while the decision is used.
inline constexpr std::size_t MaxAnswerLine = 256;

[[nodiscard]] CandidateDecision TerminalAsk(std::span<const std::uint8_t> input,
                                            std::string decimalSeparator);
