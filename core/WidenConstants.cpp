#include "WidenConstants.h"

#include "BuildPrompt.h"
#include "NumberTag.h"
#include "SingleToDouble.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace {

// Asks about every candidate in input order; returns the offsets of the tags
// answered Yes. The input is only searched here, never copied.
std::vector<std::size_t> askAboutCandidates(std::span<const std::uint8_t> input,
                                            std::int32_t threshold, const AskFunction& ask,
                                            std::string_view decimalSeparator)
{
    std::vector<std::size_t> widened;
    const std::uint8_t* const data = input.data();
    const std::size_t n = input.size();

    // Offsets up to the threshold are never candidates.
    std::size_t b = threshold < 0 ? 0 : std::size_t(threshold) + 1;
    while (b < n) {
        const void* hit = std::memchr(data + b, NumberTag, n - b);
        if (hit == nullptr)
            break;
        const std::size_t tag = std::size_t(static_cast<const std::uint8_t*>(hit) - data);
        const TPromptAnswer answer = ask(BuildPrompt(input, tag, decimalSeparator));
        if (answer == TPromptAnswer::Yes) {
            widened.push_back(tag);
            b = tag + 5; // the single's bytes are consumed; past the end for a tail tag
        } else if (answer == TPromptAnswer::Cancel) {
            break;
        } else {
            b = tag + 1;
        }
    }
    return widened;
}

// The image's exact length: each Yes turns the tag and up to four bytes after
// it into the tag and eight.
std::size_t imageLength(std::size_t n, const std::vector<std::size_t>& widened)
{
    std::size_t length = n;
    for (std::size_t tag : widened)
        length += 9 - std::min<std::size_t>(5, n - tag);
    return length;
}

// Writes the input with every Yes applied to `out`, which has room for exactly
// imageLength(input.size(), widened) bytes.
void assemble(std::span<const std::uint8_t> input, const std::vector<std::size_t>& widened,
              std::uint8_t* out)
{
    const std::uint8_t* const data = input.data();
    const std::size_t n = input.size();
    std::size_t from = 0;
    for (std::size_t tag : widened) {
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
                     const std::vector<std::size_t>& widened)
{
    const std::span<const std::uint8_t> input(data, n);
    std::size_t shift = length - n; // how far the bytes after the current Yes move
    std::size_t end = n;            // input bytes from here on are in place
    for (auto tag = widened.rbegin(); tag != widened.rend(); ++tag) {
        const std::size_t from = std::min(*tag + 5, n);
        std::memmove(data + from + shift, data + from, end - from);
        shift -= 9 - (from - *tag); // the growth of this Yes: 4, or more for a tail tag
        const std::uint64_t bits = WidenSingleBits(SingleAfterTag(input, *tag));
        std::uint8_t* out = data + *tag + 1 + shift;
        for (int k = 0; k < 8; ++k)
            out[k] = std::uint8_t(bits >> (8 * k));
        end = *tag + 1;
    }
}

} // namespace

std::size_t MaxImageLength(std::size_t n) noexcept
{
    constexpr std::size_t limit = std::numeric_limits<std::size_t>::max();
    const std::size_t extra = 4 * (n / 5) + 8;
    return n > limit - extra ? limit : n + extra;
}

std::size_t WidenConstants(std::span<const std::uint8_t> input, std::int32_t threshold,
                           const AskFunction& ask, ByteBuffer& image,
                           std::string_view decimalSeparator)
{
    const std::vector<std::size_t> widened =
        askAboutCandidates(input, threshold, ask, decimalSeparator);
    const std::size_t length = imageLength(input.size(), widened);
    image.clear();
    image.reserve(length); // a block already large enough is kept
    image.resize(length);
    assemble(input, widened, image.data());
    return image.size();
}

ByteBuffer WidenConstants(ByteBuffer&& input, std::int32_t threshold, const AskFunction& ask,
                          std::string_view decimalSeparator)
{
    const std::vector<std::size_t> widened =
        askAboutCandidates(input, threshold, ask, decimalSeparator);
    if (widened.empty())
        return std::move(input);
    const std::size_t n = input.size();
    const std::size_t length = imageLength(n, widened);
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
