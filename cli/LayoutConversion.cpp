/*
 * Turns the command line's options into a Converter that rewrites a chunk from its own layout to a
 * target layout. The target choice and a like= file's layout are settled once, when the Converter
 * is built. Each input is then checked for its kind, its layout read, its target resolved from
 * that layout, and the conversion run, either whole or into a drain.
 */
#include "LayoutConversion.h"

#include "ChunkCursor.h"
#include "Error.h"
#include "ReadInput.h"
#include "TargetOption.h"

#include <utility>

namespace {

// Files that are no Lua chunk to convert, named for what they are.
void refuseOtherKinds(std::span<const std::uint8_t> bytes)
{
    switch (ClassifyChunk(bytes)) {
    case ChunkKind::Empty:
        throw Error(ErrorKind::Chunk, "empty file");
    case ChunkKind::LuaJit:
        throw Error(ErrorKind::Chunk, LuaJitText);
    case ChunkKind::Lua:
    case ChunkKind::NotAChunk: // ReadLayout says why
        break;
    }
}

// The number of constants that a conversion of `input` to `to` makes wider.
std::size_t widenedConstants(const ChunkSummary& input, const Layout& to)
{
    // Each kind of constant counts only when its own size grows: 10 float and 3 integer constants
    // in a 5.3 chunk going from 4-byte to 8-byte for both give 13, but 10 if the integers are 8
    // bytes already.
    std::size_t widened = input.layout.numberSize < to.numberSize ? input.floatConstants : 0;
    if (input.layout.version >= 0x53 && input.layout.integerSize < to.integerSize)
        widened += input.integerConstants;
    return widened;
}

} // namespace

Converter LayoutConverter(const Options& options)
{
    const bool widen = options.command == Command::Widen;
    TargetOption target;
    if (options.target)
        target = *options.target;
    else if (widen)
        target.kind = TargetOption::Kind::Input;
    std::optional<Layout> like;
    if (target.kind == TargetOption::Kind::Like) {
        const ByteBuffer bytes = ReadInput(target.likeFile);
        refuseOtherKinds(bytes);
        like = ReadLayout(bytes);
    }
    const ConvertOptions convertOptions{options.exact};

    // Into `drain` where one is given, else whole; `input` still coming in from `source` where one is.
    const auto convert = [target, like, widen, convertOptions](std::span<const std::uint8_t> input,
                                                               ChunkDrain* drain, ChunkSource* source) {
        // With a source, `input` may not be filled yet, so the kind and layout are read from the
        // bytes ChunkStartBytes returns.
        const std::span<const std::uint8_t> start = source ? ChunkStartBytes(input, *source) : input;
        refuseOtherKinds(start);
        const Layout layout = ReadLayout(start);
        Layout to = ResolveTarget(target, layout, like);
        if (widen) // integer numbers (5.1, 5.2) are refused: they cannot become doubles
            to = WidenedTarget(to);
        ConvertedLayout converted = drain != nullptr ? ConvertChunk(input, to, convertOptions, *drain, source)
                                                     : ConvertChunk(input, to, convertOptions);
        FileConversion result;
        result.outcome.unchanged = converted.unchanged;
        // Counted before the list is moved into the result below.
        result.outcome.rounded = converted.rounded.size();
        if (widen)
            result.outcome.widened = widenedConstants(converted.input, converted.target);
        result.trailingBytes = converted.input.trailingBytes;
        result.rounded = std::move(converted.rounded);
        result.bytes = std::move(converted.bytes);
        return result;
    };
    // Each callable holds its own copy of `convert`, which captured by value, so the Converter
    // does not depend on this function's locals.
    return Converter(
        [convert](ByteBuffer&& input, const std::filesystem::path&) { return convert(input, nullptr, nullptr); },
        [convert](std::span<const std::uint8_t> input, ChunkSource* source, const std::filesystem::path&,
                  ChunkDrain& out) { return convert(input, &out, source); });
}
