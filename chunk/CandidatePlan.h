#pragma once

#include "Error.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One candidate of the window's scan and the answer the chunk's structure gives.
struct PlanCandidate {
    std::size_t offset = 0;       // of the byte 3
    bool numberConstant = false;  // widen it
    std::uint32_t single = 0;     // the value the window's prompt shows
};

struct CandidatePlan {
    std::optional<Error> unreadable; // why the structure gave no answers, as the reader says it
    std::vector<PlanCandidate> candidates;
};

// Every candidate that the window's scan (ScanCandidates) with `threshold`
// asks about when it is answered as the structure says: Yes at the type byte of each number
// constant (which skips the single after it), No everywhere else. When the
// chunk does not read with 4-byte floating-point numbers, every answer is No.
[[nodiscard]] CandidatePlan PlanCandidates(std::span<const std::uint8_t> chunk,
                                           std::int32_t threshold);
