#include "WidenConstants.h"

#include "BuildPrompt.h"
#include "NumberTag.h"
#include "SingleToDouble.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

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

// Copies the input into `image` (empty, with room reserved) with every Yes applied.
void assemble(std::span<const std::uint8_t> input, const std::vector<std::size_t>& widened,
              std::vector<std::uint8_t>& image)
{
    const std::uint8_t* const data = input.data();
    const std::size_t n = input.size();
    std::size_t from = 0;
    for (std::size_t tag : widened) {
        image.insert(image.end(), data + from, data + tag + 1); // up to and including the tag
        const std::uint64_t bits = WidenSingleBits(SingleAfterTag(input, tag));
        std::uint8_t bytes[8];
        for (int k = 0; k < 8; ++k)
            bytes[k] = std::uint8_t(bits >> (8 * k));
        image.insert(image.end(), bytes, bytes + 8);
        from = std::min(tag + 5, n);
    }
    image.insert(image.end(), data + from, data + n);
}

} // namespace

std::size_t MaxImageLength(std::size_t n) noexcept
{
    constexpr std::size_t limit = std::numeric_limits<std::size_t>::max();
    const std::size_t extra = 4 * (n / 5) + 8;
    return n > limit - extra ? limit : n + extra;
}

std::size_t WidenConstants(std::span<const std::uint8_t> input, std::int32_t threshold,
                           const AskFunction& ask, std::vector<std::uint8_t>& image,
                           std::string_view decimalSeparator)
{
    const std::vector<std::size_t> widened =
        askAboutCandidates(input, threshold, ask, decimalSeparator);
    image.clear();
    image.reserve(imageLength(input.size(), widened));
    assemble(input, widened, image);
    return image.size();
}

std::vector<std::uint8_t> WidenConstants(std::vector<std::uint8_t>&& input, std::int32_t threshold,
                                         const AskFunction& ask, std::string_view decimalSeparator)
{
    const std::vector<std::size_t> widened =
        askAboutCandidates(input, threshold, ask, decimalSeparator);
    if (widened.empty())
        return std::move(input);
    std::vector<std::uint8_t> image;
    image.reserve(imageLength(input.size(), widened));
    assemble(input, widened, image);
    return image;
}
