#include "CandidatePlan.h"

#include "ReadChunk.h"
#include "ScanCandidates.h"

namespace {

std::vector<std::size_t> structuralTags(std::span<const std::uint8_t> chunk,
                                        std::optional<Error>& unreadable)
{
    try {
        const ChunkLayout layout = ReadChunk(chunk);
        if (layout.header.integralNumbers)
            throw Error::At(ErrorKind::Conversion, layout.header.numberSizeOffset + 1,
                            "numbers are integers");
        if (layout.header.numberSize != 4)
            throw Error::At(ErrorKind::Conversion, layout.header.numberSizeOffset,
                            "numbers are already 8 bytes");
        return layout.numberTags;
    } catch (const Error& error) {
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
    ScanCandidates(chunk, threshold, [&](const Candidate& candidate) {
        while (nextTag != tags.end() && *nextTag < candidate.offset)
            ++nextTag;
        const bool constant = nextTag != tags.end() && *nextTag == candidate.offset;
        plan.candidates.push_back({candidate.offset, constant, candidate.single});
        return constant ? TPromptAnswer::Yes : TPromptAnswer::No;
    });
    return plan;
}
