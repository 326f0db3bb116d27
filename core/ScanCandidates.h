#pragma once

#include "Candidate.h"
#include "TPromptAnswer.h"

#include <cstdint>
#include <functional>
#include <span>

// Decides one candidate: Yes widens it, No keeps it, Cancel keeps it and ends the scan.
using CandidateDecision = std::function<TPromptAnswer(const Candidate& candidate)>;

// The window's scan: one forward pass over `input` that calls `decide`, in
// input order, for each byte NumberTag at an input offset greater than
// `threshold`. After Yes the scan goes on past the single's four bytes (a
// tag with fewer than four after it ends the scan); after No at the next
// byte; Cancel ends it.
void ScanCandidates(std::span<const std::uint8_t> input, std::int32_t threshold,
                    const CandidateDecision& decide);
