#pragma once

#include "ByteBuffer.h"
#include "ScanCandidates.h"
#include "TPromptAnswer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Receives one candidate's prompt text and returns the user's decision.
using AskFunction = std::function<TPromptAnswer(const std::string& prompt)>;

// ScanCandidates over `input` with `decide`, then the input with every Yes
// applied: the single after the tag becomes its exact double; a tag with
// fewer than four bytes after it reads the missing bytes as 00 and gets the
// eight bytes appended. The input stays as it is until the last decision, so
// `decide` may look at it. When no answer is Yes the input itself is the
// image, with no copy; when the input's block has room for the image (its
// capacity), the image is built in it; otherwise it is allocated once, at
// its exact length.
[[nodiscard]] ByteBuffer WidenCandidates(ByteBuffer&& input, std::int32_t threshold,
                                         const CandidateDecision& decide);

// The window's conversion: WidenCandidates that asks `ask` about each
// candidate with BuildPrompt's text, built just before asking.
[[nodiscard]] ByteBuffer WidenConstants(ByteBuffer&& input, std::int32_t threshold,
                                        const AskFunction& ask,
                                        std::string_view decimalSeparator = ".");
