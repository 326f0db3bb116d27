// Drives the scan and WidenConstants with a threshold, a separator and a
// stream of answers taken from the fuzz input, and rebuilds the expected
// image from the candidates the scan decided and the answers they got.
//
// Input layout:
//   [0]      threshold code (see ThresholdFrom)
//   [1]      bit 0: decimal comma; bits 1..4: number A of answer bytes;
//            bits 5..7: unused
//   [2..2+A) answers, used in turn and cycled; none means "No" throughout
//   rest     the file being converted

#include "FuzzSupport.h"

#include "BuildPrompt.h"
#include "ByteBuffer.h"
#include "NumberTag.h"
#include "ScanCandidates.h"
#include "TPromptAnswer.h"
#include "WidenConstants.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Mostly small thresholds (so both sides of it hold candidates), plus the
// int32 extremes and values right around the end of the input.
std::int32_t ThresholdFrom(std::uint8_t code, std::size_t n)
{
    const auto near = [n](std::int64_t delta) {
        const std::int64_t t = static_cast<std::int64_t>(n) + delta;
        return static_cast<std::int32_t>(t);
    };
    switch (code) {
    case 0xF0: return std::numeric_limits<std::int32_t>::min();
    case 0xF1: return std::numeric_limits<std::int32_t>::max();
    case 0xF2: return std::numeric_limits<std::int32_t>::max() - 1;
    case 0xF3: return -1;
    case 0xF4: return near(-1);
    case 0xF5: return near(0);
    case 0xF6: return near(-2);
    case 0xF7: return near(-5);
    case 0xF8: return near(-6);
    case 0xF9: return -1000000;
    default: return static_cast<std::int32_t>(code) - 16;
    }
}

TPromptAnswer AnswerFrom(std::uint8_t byte)
{
    switch (byte % 8) {
    case 0: case 1: case 2: return TPromptAnswer::Yes;
    case 7: return TPromptAnswer::Cancel;
    default: return TPromptAnswer::No;
    }
}

struct Asked {
    std::size_t offset;
    TPromptAnswer answer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t thresholdCode = data[0];
    const std::uint8_t flags = data[1];
    const std::string_view separator = (flags & 1) ? "," : ".";
    const std::size_t answerBytes = std::min<std::size_t>((flags >> 1) & 0xF, size - 2);
    const std::span<const std::uint8_t> answers(data + 2, answerBytes);
    const std::span<const std::uint8_t> input(data + 2 + answerBytes, size - 2 - answerBytes);
    const std::size_t n = input.size();
    const std::int32_t threshold = ThresholdFrom(thresholdCode, n);

    const auto answerNumber = [&](std::size_t k) {
        return answers.empty() ? TPromptAnswer::No : AnswerFrom(answers[k % answers.size()]);
    };
    std::vector<Asked> asked;
    ScanCandidates(input, threshold, [&](const Candidate& candidate) {
        FUZZ_REQUIRE(candidate.single == SingleAfter(input, candidate.offset));
        const TPromptAnswer answer = answerNumber(asked.size());
        asked.push_back({candidate.offset, answer});
        return answer;
    });

    // The window's conversion with the same answers in the same order.
    std::vector<std::string> prompts;
    const AskFunction ask = [&](const std::string& prompt) {
        const TPromptAnswer answer = answerNumber(prompts.size());
        prompts.push_back(prompt);
        return answer;
    };
    const ByteBuffer image = WidenConstants(ByteBuffer(input.begin(), input.end()), threshold, ask, separator);
    FUZZ_REQUIRE(prompts.size() == asked.size());

    const auto isCandidate = [&](std::size_t i) {
        return input[i] == NumberTag && static_cast<std::int64_t>(i) > threshold;
    };

    // Replay: walk the input as the user saw it, from one prompt to the next.
    std::vector<std::uint8_t> expected;
    std::size_t pos = 0;          // next input byte not yet in `expected`
    bool stopped = false;         // Cancel, or Yes on a tag too near the end
    bool tailYes = false;
    std::size_t lastTag = 0;
    std::size_t fullYes = 0;
    for (std::size_t k = 0; k < asked.size(); ++k) {
        FUZZ_REQUIRE(!stopped); // nothing is asked after the scan has ended
        const std::size_t offset = asked[k].offset;
        if (k > 0)
            FUZZ_REQUIRE(offset > asked[k - 1].offset);

        std::size_t next = pos;
        while (next < n && !isCandidate(next))
            ++next;
        FUZZ_REQUIRE(next < n);        // asked although no candidate is left
        FUZZ_REQUIRE(offset == next);  // a candidate skipped, or a wrong offset shown
        FUZZ_REQUIRE(input[offset] == NumberTag);
        FUZZ_REQUIRE(static_cast<std::int64_t>(offset) > threshold);
        // The scan must put the question for this very input and separator.
        FUZZ_REQUIRE(prompts[k] == BuildPrompt(input, offset, separator));

        expected.insert(expected.end(), input.begin() + std::ptrdiff_t(pos),
                        input.begin() + std::ptrdiff_t(offset) + 1);
        lastTag = offset;
        switch (asked[k].answer) {
        case TPromptAnswer::Yes: {
            const std::uint64_t bits = WidenByHardware(SingleAfter(input, offset));
            for (int b = 0; b < 8; ++b)
                expected.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
            if (n - offset - 1 >= 4) {
                pos = offset + 5;
                ++fullYes;
            } else {
                pos = n;
                stopped = tailYes = true;
            }
            break;
        }
        case TPromptAnswer::No:
            pos = offset + 1;
            break;
        case TPromptAnswer::Cancel:
            expected.insert(expected.end(), input.begin() + std::ptrdiff_t(offset) + 1,
                            input.end());
            pos = n;
            stopped = true;
            break;
        }
    }
    if (!stopped) {
        for (std::size_t i = pos; i < n; ++i)
            FUZZ_REQUIRE(!isCandidate(i)); // a candidate after the last prompt was never asked
        expected.insert(expected.end(), input.begin() + std::ptrdiff_t(pos), input.end());
    }

    // With room in the input's block for the image (n + 4 per full Yes, at
    // most n / 5 of them, + 8 for a tail Yes): built in place, it must be the
    // same image after the same questions.
    const std::size_t room = n + 4 * (n / 5) + 8;
    const std::vector<std::string> promptsFirst = std::move(prompts);
    prompts.clear();
    ByteBuffer roomy(input.begin(), input.end());
    roomy.reserve(room);
    const std::uint8_t* storage = roomy.data();
    const ByteBuffer built = WidenConstants(std::move(roomy), threshold, ask, separator);
    FUZZ_REQUIRE(prompts == promptsFirst);
    FUZZ_REQUIRE(std::equal(built.begin(), built.end(), image.begin(), image.end()));
    FUZZ_REQUIRE(built.data() == storage);

    FUZZ_REQUIRE(std::equal(image.begin(), image.end(), expected.begin(), expected.end()));
    FUZZ_REQUIRE(image.size() <= room);
    if (tailYes) // the 0..3 bytes after the last tag gave way to its eight
        FUZZ_REQUIRE(image.size() == lastTag + 1 + 8 + 4 * fullYes);
    else
        FUZZ_REQUIRE(image.size() == n + 4 * fullYes);
    return 0;
}
