#pragma once

#include "Error.h"
#include "OffsetList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// One candidate of the window's scan and the answer the chunk's structure gives.
struct PlanCandidate {
    std::size_t offset = 0;       // of the byte 3
    bool numberConstant = false;  // widen it
    std::uint32_t single = 0;     // the value the window's prompt shows
};

// What the chunk's structure answers: Yes at the type byte of each number
// constant, No everywhere else. When the chunk does not read with 4-byte
// floating-point numbers, `unreadable` says why, and every answer is No.
struct StructureAnswers {
    std::optional<Error> unreadable; // as the reader says it
    OffsetList numberTags;           // about a byte each
};

[[nodiscard]] StructureAnswers ReadStructureAnswers(std::span<const std::uint8_t> chunk);

// Every candidate that the window's scan (ScanCandidates) with `threshold`
// asks about when it is answered as `answers` say (a Yes skips the single
// after it), in input order, told to `each` as the scan meets it.
void PlanCandidates(std::span<const std::uint8_t> chunk, std::int32_t threshold,
                    const StructureAnswers& answers,
                    const std::function<void(const PlanCandidate&)>& each);

struct CandidatePlan {
    std::optional<Error> unreadable; // why the structure gave no answers, as the reader says it
    std::vector<PlanCandidate> candidates;
};

// The same, all candidates at once.
[[nodiscard]] CandidatePlan PlanCandidates(std::span<const std::uint8_t> chunk,
                                           std::int32_t threshold);
