#include "Conversion.h"

#include "ChunkHeader.h"
#include "Console.h"
#include "Error.h"
#include "HexOffset.h"
#include "LayoutConversion.h"
#include "Paths.h"
#include "PlanFile.h"
#include "ReadInput.h"
#include "TerminalAsk.h"
#include "WidenConstants.h"

#include <cstdio>
#include <memory>
#include <set>
#include <utility>

namespace {

// The window's scan reads and writes numbers little-endian: on a big-endian
// chunk what it writes is not the chunk's numbers, and --fix-header would
// label them 8-byte ones. Refused before any prompt; a chunk whose header
// does not read is left to the scan, as in the window.
void refuseBigEndianHeaderFix(std::span<const std::uint8_t> input)
{
    ChunkHeader header;
    try {
        header = ReadChunkHeader(input);
    } catch (const Error&) {
        return;
    }
    if (!header.littleEndian)
        throw Error::At(ErrorKind::Conversion, header.version == 0x51 ? 6 : 5,
                        "--fix-header refused: the chunk is big-endian and the window's scan "
                         "writes little-endian numbers; convert it with --answers auto");
}

// The window's scan over `input` with `decide`; counts the Yes answers.
ConvertedChunk scan(ByteBuffer&& input, const Options& options, const CandidateDecision& decide)
{
    if (options.fixHeader)
        refuseBigEndianHeaderFix(input);
    std::size_t widened = 0;
    const CandidateDecision counting = [&](const Candidate& candidate) {
        const TPromptAnswer answer = decide(candidate);
        widened += answer == TPromptAnswer::Yes;
        return answer;
    };
    ConvertedChunk result{WidenCandidates(std::move(input), options.threshold, counting), 0};
    result.numberConstants = widened;
    if (options.fixHeader)
        result = {FixChunkHeader(result.bytes).bytes, widened};
    return result;
}

// Answers from the plan; records which candidates were asked, so that a y the
// scan never reached (a stale or mistyped plan) is an error, not a silent No.
ConvertedChunk scanWithPlan(ByteBuffer&& input, const Options& options, const PlanAnswers& plan)
{
    std::set<std::size_t> asked;
    std::size_t cancelledAt = std::size_t(-1); // no Cancel
    const CandidateDecision decide = [&](const Candidate& candidate) {
        const std::size_t offset = candidate.offset;
        asked.insert(offset);
        const auto entry = plan.find(offset);
        const TPromptAnswer answer = entry == plan.end() ? TPromptAnswer::No : entry->second;
        if (answer == TPromptAnswer::Cancel)
            cancelledAt = offset;
        return answer;
    };
    ConvertedChunk result = scan(std::move(input), options, decide);
    for (const auto& [offset, answer] : plan) {
        if (answer == TPromptAnswer::Yes && offset < cancelledAt && !asked.contains(offset))
            throw Error::At(ErrorKind::Answers, offset,
                            "the plan says y at " + HexOffset(offset) +
                                ", but the scan does not ask there");
    }
    return result;
}

} // namespace

FileConversion Widened(ConvertedChunk&& chunk)
{
    FileConversion result;
    result.bytes = std::move(chunk.bytes);
    result.outcome.widened = chunk.numberConstants;
    return result;
}

Converter WidenConverter(const Options& options)
{
    switch (options.answers) {
    case AnswerMode::Auto:
        return LayoutConverter(options);
    case AnswerMode::Ask: {
        const std::string separator = ConsoleDecimalSeparator();
        return [options, separator](ByteBuffer&& input, const std::filesystem::path& file) {
            std::fprintf(stderr, "%s:\n", PathText(file).c_str());
            // WidenCandidates keeps the input in place until the last answer.
            const CandidateDecision ask = TerminalAsk(input, separator);
            return Widened(scan(std::move(input), options, ask));
        };
    }
    case AnswerMode::PlanFile:
        break;
    }
    const ByteBuffer text = ReadInput(options.planFile);
    const auto plan = std::make_shared<const PlanAnswers>(
        ReadPlan(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                 PathText(options.planFile)));
    return [options, plan](ByteBuffer&& input, const std::filesystem::path&) {
        return Widened(scanWithPlan(std::move(input), options, *plan));
    };
}

Converter FixHeaderConverter()
{
    return [](ByteBuffer&& input, const std::filesystem::path&) {
        return Widened(FixChunkHeader(input));
    };
}
