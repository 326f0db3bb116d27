#include "WidenConstants.h"

#include "BuildPrompt.h"
#include "Candidate.h"
#include "OffsetList.h"
#include "SingleToDouble.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

namespace {

// How much longer a Yes at `tag` makes the image: the tag and up to four
// bytes after it become the tag and eight.
std::size_t growth(std::size_t n, std::size_t tag)
{
    return 9 - std::min<std::size_t>(5, n - tag);
}

// Writes the input with every Yes applied to `out`, which has room for the
// whole image.
void assemble(std::span<const std::uint8_t> input, const OffsetList& widened, std::uint8_t* out)
{
    const std::uint8_t* const data = input.data();
    const std::size_t n = input.size();
    std::size_t from = 0;
    OffsetList::Forward next(widened);
    for (std::size_t tag; next.Next(tag);) {
        const std::size_t kept = tag + 1 - from; // up to and including the tag
        std::memcpy(out, data + from, kept);
        out += kept;
        const std::uint64_t bits = WidenSingleBits(SingleAfterTag(input, tag));
        for (int k = 0; k < 8; ++k)
            *out++ = std::uint8_t(bits >> (8 * k));
        from = std::min(tag + 5, n);
    }
    if (n > from)
        std::memcpy(out, data + from, n - from);
}

// The same within `data`, which holds the n input bytes and has room for the
// image's `length`. The input moves from its end towards its start, so that
// each byte moves once and is read before anything is written over it: the
// bytes after a Yes go to their place first, then the double replaces its
// single, which is read before.
void assembleInPlace(std::uint8_t* data, std::size_t n, std::size_t length,
                     const OffsetList& widened)
{
    const std::span<const std::uint8_t> input(data, n);
    std::size_t shift = length - n; // how far the bytes after the current Yes move
    std::size_t end = n;            // input bytes from here on are in place
    OffsetList::Backward previous(widened);
    for (std::size_t tag; previous.Next(tag);) {
        const std::size_t from = std::min(tag + 5, n);
        std::memmove(data + from + shift, data + from, end - from);
        shift -= 9 - (from - tag); // the growth of this Yes: 4, or more for a tail tag
        const std::uint64_t bits = WidenSingleBits(SingleAfterTag(input, tag));
        std::uint8_t* out = data + tag + 1 + shift;
        for (int k = 0; k < 8; ++k)
            out[k] = std::uint8_t(bits >> (8 * k));
        end = tag + 1;
    }
}

} // namespace

ByteBuffer WidenCandidates(ByteBuffer&& input, std::int32_t threshold,
                           const CandidateDecision& decide)
{
    // The tags answered Yes, about a byte each, and the image's exact length.
    OffsetList widened;
    const std::size_t n = input.size();
    std::size_t length = n;
    ScanCandidates(input, threshold, [&](const Candidate& candidate) {
        const TPromptAnswer answer = decide(candidate);
        if (answer == TPromptAnswer::Yes) {
            widened.Push(candidate.offset);
            length += growth(n, candidate.offset);
        }
        return answer;
    });
    if (widened.Empty())
        return std::move(input);
    if (length <= input.capacity()) {
        // The input's block has room: the image takes its place, with no
        // second block, and the bytes before the first Yes stay where they are.
        input.resize(length); // not zero-filled
        assembleInPlace(input.data(), n, length, widened);
        return std::move(input);
    }
    ByteBuffer image(length, input.get_allocator()); // the input's memory; not zero-filled: written once
    assemble(input, widened, image.data());
    return image;
}

ByteBuffer WidenConstants(ByteBuffer&& input, std::int32_t threshold, const AskFunction& ask,
                          std::string_view decimalSeparator)
{
    const std::span<const std::uint8_t> shown(input);
    return WidenCandidates(std::move(input), threshold, [&](const Candidate& candidate) {
        return ask(BuildPrompt(shown, candidate.offset, decimalSeparator));
    });
}
