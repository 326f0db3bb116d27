#include "WidenConstants.h"

#include "BuildPrompt.h"
#include "NumberTag.h"
#include "SingleToDouble.h"

#include <cstring>
#include <limits>

namespace {

void appendRange(std::vector<std::uint8_t>& image, const std::uint8_t* first,
                 const std::uint8_t* last)
{
    image.insert(image.end(), first, last);
}

void appendDoubleBits(std::vector<std::uint8_t>& image, std::uint64_t bits)
{
    for (int k = 0; k < 8; ++k)
        image.push_back(std::uint8_t(bits >> (8 * k)));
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
    image.clear();
    image.reserve(MaxImageLength(input.size()));

    const std::uint8_t* const data = input.data();
    const std::size_t n = input.size();

    // Offsets up to the threshold are never candidates: copy them in one go.
    const std::size_t first = threshold < 0 ? 0 : std::size_t(threshold) + 1;
    if (first >= n) {
        appendRange(image, data, data + n);
        return image.size();
    }
    appendRange(image, data, data + first);

    std::size_t b = first;
    while (b < n) {
        const void* hit = std::memchr(data + b, NumberTag, n - b);
        if (hit == nullptr) {
            appendRange(image, data + b, data + n);
            break;
        }
        const std::size_t tag = std::size_t(static_cast<const std::uint8_t*>(hit) - data);
        appendRange(image, data + b, data + tag + 1); // up to and including the tag

        const TPromptAnswer answer = ask(BuildPrompt(input, tag, decimalSeparator));
        if (answer == TPromptAnswer::Yes) {
            appendDoubleBits(image, WidenSingleBits(SingleAfterTag(input, tag)));
            b = n - tag > 5 ? tag + 5 : n;
        } else if (answer == TPromptAnswer::Cancel) {
            appendRange(image, data + tag + 1, data + n);
            break;
        } else {
            b = tag + 1;
        }
    }
    return image.size();
}
