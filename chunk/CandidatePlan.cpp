/*
 * Walks the chunk's structure once to collect the offsets of its number constants' type bytes,
 * then answers the window's scan from that list. Tags and candidates both come in ascending order,
 * so a single forward pass over the tags serves the whole scan.
 */
#include "CandidatePlan.h"

#include "ReadChunk.h"
#include "ScanCandidates.h"

namespace {

class TagsInto final : public NumberVisitor {
public:
    explicit TagsInto(OffsetList& tags) : tags_(tags) {}
    void Number(std::size_t tag) override { tags_.Push(tag); } // in input order: ascending

private:
    OffsetList& tags_;
};

} // namespace

StructureAnswers ReadStructureAnswers(std::span<const std::uint8_t> chunk)
{
    StructureAnswers answers;
    try {
        OffsetList tags;
        TagsInto into(tags);
        const ChunkCounts counts = VisitChunk(chunk, into);
        if (counts.header.integralNumbers)
            throw Error::At(ErrorKind::Conversion, counts.header.numberSizeOffset + 1,
                            "numbers are integers");
        if (counts.header.numberSize != 4)
            throw Error::At(ErrorKind::Conversion, counts.header.numberSizeOffset,
                            "numbers are already 8 bytes");
        // Handed over only after the whole chunk has read and both header checks have passed, so a
        // failure midway leaves no partial list.
        answers.numberTags = std::move(tags);
    } catch (const Error& error) {
        answers.unreadable = error;
    }
    return answers;
}

void PlanCandidates(std::span<const std::uint8_t> chunk, std::int32_t threshold,
                    const StructureAnswers& answers,
                    const std::function<void(const PlanCandidate&)>& each)
{
    OffsetList::Forward tags(answers.numberTags);
    std::size_t nextTag = 0;
    bool more = tags.Next(nextTag);
    ScanCandidates(chunk, threshold, [&](const Candidate& candidate) {
        // Drops tags the scan has already passed. With tags 10 and 40, a candidate at 25 drops 10,
        // keeps 40 and gets No; one at 40 then gets Yes.
        while (more && nextTag < candidate.offset)
            more = tags.Next(nextTag);
        const bool constant = more && nextTag == candidate.offset;
        each({candidate.offset, constant, candidate.single});
        return constant ? TPromptAnswer::Yes : TPromptAnswer::No;
    });
}

CandidatePlan PlanCandidates(std::span<const std::uint8_t> chunk, std::int32_t threshold)
{
    CandidatePlan plan;
    StructureAnswers answers = ReadStructureAnswers(chunk);
    // Runs for an unreadable chunk too: its candidates are still listed, none marked constant.
    PlanCandidates(chunk, threshold, answers,
                   [&](const PlanCandidate& candidate) { plan.candidates.push_back(candidate); });
    plan.unreadable = std::move(answers.unreadable);
    return plan;
}
