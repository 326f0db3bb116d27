#pragma once

#include "ByteBuffer.h"
#include "TPromptAnswer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Receives one candidate's prompt text and returns the user's decision.
using AskFunction = std::function<TPromptAnswer(const std::string& prompt)>;

// Room that the image of an n-byte input can ever need: n + 4 per full Yes
// (at most n / 5 of them), plus 8 for a Yes on a tag among the last four bytes.
[[nodiscard]] std::size_t MaxImageLength(std::size_t n) noexcept;

// One forward pass over `input` that asks `ask`, with BuildPrompt's text, about
// each byte NumberTag at an input offset greater than `threshold`. Yes widens
// the single after the tag to a double and skips the single's bytes; No goes
// on at the next byte; Cancel keeps the rest unchanged. A tag with fewer than
// four bytes after it reads the missing bytes as 00; Yes there appends the
// eight bytes and ends the scan.
//
// `image` is replaced by the input with every Yes applied; it is allocated
// once, at its exact length, after the last answer, and written only once.
// Returns image.size().
std::size_t WidenConstants(std::span<const std::uint8_t> input, std::int32_t threshold,
                           const AskFunction& ask, ByteBuffer& image,
                           std::string_view decimalSeparator = ".");

// The same, taking the input over: when no answer is Yes the input itself is
// the image, with no copy and no second block of memory; when the input's
// block has room for the image (its capacity), the image is built in it.
[[nodiscard]] ByteBuffer WidenConstants(ByteBuffer&& input, std::int32_t threshold,
                                        const AskFunction& ask,
                                        std::string_view decimalSeparator = ".");
