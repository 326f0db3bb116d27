#pragma once

#include "TPromptAnswer.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// The answers of a plan, by the candidate's input offset.
using PlanAnswers = std::map<std::size_t, TPromptAnswer>;

// Reads a plan: per line an offset (0x hex or decimal), y, n or c, then
// optionally "#" and a comment; blank lines and lines starting with "#" are
// comments. An offset listed twice is an error. A line that cannot be read
// throws Error (kind Answers) "FILE:LINE: reason", `fileName` naming the plan.
[[nodiscard]] PlanAnswers ReadPlan(std::string_view text, const std::string& fileName);
