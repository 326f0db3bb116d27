#include "ScanCandidates.h"

#include "NumberTag.h"

#include <cstring>

void ScanCandidates(std::span<const std::uint8_t> input, std::int32_t threshold,
                    const CandidateDecision& decide)
{
    const std::uint8_t* const data = input.data();
    const std::size_t n = input.size();

    // Offsets up to the threshold are never candidates.
    std::size_t b = threshold < 0 ? 0 : std::size_t(threshold) + 1;
    while (b < n) {
        const void* hit = std::memchr(data + b, NumberTag, n - b);
        if (hit == nullptr)
            return;
        const std::size_t tag = std::size_t(static_cast<const std::uint8_t*>(hit) - data);
        const TPromptAnswer answer = decide(Candidate{tag, SingleAfterTag(input, tag)});
        if (answer == TPromptAnswer::Cancel)
            return;
        // Yes consumes the single's bytes: past the end for a tail tag.
        b = answer == TPromptAnswer::Yes ? tag + 5 : tag + 1;
    }
}
