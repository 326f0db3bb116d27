#pragma once

#include "WidenConstants.h"

#include <string>

// Asks on the console as the window asks in its box: the prompt's exact text
// and "Replace? [Y/n/c]" on standard error, the answer a line of standard
// input: y, n or c (any case, or the words), Enter is Yes. Anything else is
// asked again. At the end of standard input throws AnswersEnded.
[[nodiscard]] AskFunction TerminalAsk();
