#include "Conversion.h"

#include "ChunkHeader.h"
#include "Console.h"
#include "Error.h"
#include "HexOffset.h"
#include "LayoutConversion.h"
#include "Paths.h"
#include "PlanFile.h"
#include "ShownText.h"
#include "StructureHint.h"
#include "TerminalAsk.h"
#include "WidenConstants.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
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

// What the window's scan must not be given: a chunk whose structure reads
// with 8-byte numbers (the scan would widen them again), and with
// --fix-header a big-endian one. Refused before any prompt or plan line.
void refuseForScan(std::span<const std::uint8_t> input, const Options& options)
{
    RefuseEightByteNumbers(input);
    if (options.fixHeader)
        refuseBigEndianHeaderFix(input);
}

// The window's scan over `input` with `decide`; counts the Yes answers.
ConvertedChunk scan(ByteBuffer&& input, const Options& options, const CandidateDecision& decide)
{
    std::size_t widened = 0;
    const CandidateDecision counting = [&](const Candidate& candidate) {
        const TPromptAnswer answer = decide(candidate);
        widened += answer == TPromptAnswer::Yes;
        return answer;
    };
    return {WidenCandidates(std::move(input), options.threshold, counting), widened};
}

// --fix-header's part, once every answer is known good.
ConvertedChunk withFixedHeader(ConvertedChunk&& result, const Options& options)
{
    if (!options.fixHeader)
        return std::move(result);
    return {FixChunkHeader(result.bytes).bytes, result.numberConstants};
}

// Answers from the plan, walked beside the scan (both ascending): a y that the
// scan passes without asking there (a stale or mistyped plan) is an error, not
// a silent No. Checked before --fix-header, which would name a single left.
ConvertedChunk scanWithPlan(ByteBuffer&& input, const Options& options, const PlanAnswers& plan)
{
    refuseForScan(input, options);
    const std::unique_ptr<PlanCursor> cursor = plan.Walk();
    std::size_t planned = 0;
    TPromptAnswer plannedAnswer{};
    bool more = cursor->Next(planned, plannedAnswer);
    // Steps over the plan's lines where the scan did not ask: before `offset`,
    // or all that are left.
    const auto pass = [&](std::optional<std::size_t> offset) {
        for (; more && (!offset || planned < *offset); more = cursor->Next(planned, plannedAnswer)) {
            if (plannedAnswer == TPromptAnswer::Yes)
                throw Error::At(ErrorKind::Answers, planned,
                                "the plan says y at " + HexOffset(planned) +
                                    ", but the scan does not ask there");
        }
    };
    bool cancelled = false;
    const CandidateDecision decide = [&](const Candidate& candidate) {
        pass(candidate.offset);
        TPromptAnswer answer = TPromptAnswer::No;
        if (more && planned == candidate.offset) {
            answer = plannedAnswer;
            more = cursor->Next(planned, plannedAnswer);
        }
        cancelled = answer == TPromptAnswer::Cancel;
        return answer;
    };
    ConvertedChunk result = scan(std::move(input), options, decide);
    if (!cancelled) // what comes after a c is never asked
        pass(std::nullopt);
    return withFixedHeader(std::move(result), options);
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
            refuseForScan(input, options);
            std::fprintf(stderr, "%s:\n", ShownText(PathText(file)).c_str());
            // WidenCandidates keeps the input in place until the last answer.
            const CandidateDecision ask = TerminalAsk(input, separator);
            return Widened(withFixedHeader(scan(std::move(input), options, ask), options));
        };
    }
    case AnswerMode::PlanFile:
        break;
    }
    const auto plan = std::make_shared<const PlanAnswers>(ReadPlanFile(options.planFile));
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
