#include "CandidatePlan.h"

#include "BuildPrompt.h"
#include "NumberTag.h"
#include "ReadChunk.h"

#include <cstring>

namespace {

std::vector<std::size_t> structuralTags(std::span<const std::uint8_t> chunk,
                                        std::optional<ChunkError>& unreadable)
{
    try {
        const ChunkLayout layout = ReadChunk(chunk);
        if (layout.header.integralNumbers)
            throw ChunkError(layout.header.numberSizeOffset + 1, "numbers are integers");
        if (layout.header.numberSize != 4)
            throw ChunkError(layout.header.numberSizeOffset, "numbers are already 8 bytes");
        return layout.numberTags;
    } catch (const ChunkError& error) {
        unreadable = error;
        return {};
    }
}

} // namespace

CandidatePlan PlanCandidates(std::span<const std::uint8_t> chunk, std::int32_t threshold)
{
    CandidatePlan plan;
    const std::vector<std::size_t> tags = structuralTags(chunk, plan.unreadable);
    auto nextTag = tags.begin();

    const std::uint8_t* const data = chunk.data();
    const std::size_t n = chunk.size();
    std::size_t b = threshold < 0 ? 0 : std::size_t(threshold) + 1;
    while (b < n) {
        const void* hit = std::memchr(data + b, NumberTag, n - b);
        if (hit == nullptr)
            break;
        const std::size_t at = std::size_t(static_cast<const std::uint8_t*>(hit) - data);
        while (nextTag != tags.end() && *nextTag < at)
            ++nextTag;
        const bool constant = nextTag != tags.end() && *nextTag == at;
        plan.candidates.push_back({at, constant, SingleAfterTag(chunk, at)});
        b = constant ? at + 5 : at + 1;
    }
    return plan;
}
