#pragma once

#include "ScriptedUser.h"

#include <QStringList>

// How a probe's prompts are answered. Each probe links one of two files:
// PromptsInBoxes.cpp, where the program shows its real message boxes and the
// scripted user answers them; or PromptsAnsweredInProcess.cpp, where the
// answer function is called in place of the box.
void RoutePrompts(ScriptedUser::Answerer answerer);

// Prompts answered without a box, and the texts of other boxes (errors) that
// were not shown but must fail the run.
[[nodiscard]] int PromptsAnsweredInProcess();
[[nodiscard]] QStringList BoxesNotShown();
