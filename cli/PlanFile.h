#pragma once

#include "TPromptAnswer.h"

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

// A plan line that cannot be read: "FILE:LINE: reason".
class PlanFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The answers of a plan, by the candidate's input offset.
using PlanAnswers = std::map<std::size_t, TPromptAnswer>;

// Reads a plan: per line an offset (0x hex or decimal), y, n or c, then
// optionally "#" and a comment; blank lines and lines starting with "#" are
// comments. An offset listed twice is an error. `fileName` names the plan in errors.
[[nodiscard]] PlanAnswers ReadPlan(std::string_view text, const std::string& fileName);

// The offset that a prompt of the window's scan names ("Replace 0x0000008B : ...").
[[nodiscard]] std::size_t PromptOffset(const std::string& prompt);
