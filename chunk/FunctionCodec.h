#pragma once

#include "ChunkCursor.h"
#include "ChunkStart.h"
#include "ConvertChunk.h"
#include "FunctionLayout.h"
#include "Layout.h"
#include "NarrowDouble.h"
#include "ReadChunk.h"
#include "SingleToDouble.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// What a pass over the functions counted.
struct FunctionCounts {
    std::size_t functions = 0;
    std::size_t floatConstants = 0;
    std::size_t integerConstants = 0;
};

// How a pass treats the number constants.
struct CodecOptions {
    bool exact = false;                            // a constant that would round throws
    std::vector<RoundedConstant>* rounded = nullptr; // where the rounded ones are listed
    std::size_t singleAt = NoOffset;               // the one lua_Number read as 4 bytes, whatever the width
};

// Told of nothing.
struct NoObserver {
    void Number(std::size_t /*tag*/) noexcept {}
};

// Reads a chunk's functions with the input's layout and, when `Sink` writes,
// writes each field as it is read with the target's layout: one walk over
// FunctionParts drives both. `observer` (when given) is told of each
// lua_Number constant's type byte as it is read. Values that do not fit the
// target throw Error (ErrorKind::Conversion); bytes that do not read throw
// ErrorKind::Chunk.
template <class Sink, class Observer = NoObserver>
class FunctionCodec {
public:
    // With `source`, `bytes` are still coming in: a read past those in waits for them.
    FunctionCodec(std::span<const std::uint8_t> bytes, const ChunkStart& start, const Layout& target,
                  Sink& out, const CodecOptions& options = {}, Observer* observer = nullptr,
                  ChunkSource* source = nullptr)
        : in_(bytes, start.functionAt, start.layout.endian == Endian::Little, source), from_(start.layout),
          to_(target), out_(out), parts_(FunctionParts(from_.version)), varints_(from_.version == 0x54),
          options_(options), observer_(observer)
    {
        sameInts_ = from_.intSize == to_.intSize && from_.endian == to_.endian;
        copyStrings_ = sameInts_ && from_.version <= 0x52 && from_.sizeTSize == to_.sizeTSize;
        reencodeStrings_ = !copyStrings_ && from_.version <= 0x52 && std::is_same_v<Sink, ChunkSink>;
        reencode32To64_ = reencodeStrings_ && from_.sizeTSize == 4 && to_.sizeTSize == 8 && from_.intSize == 4 &&
                          to_.intSize == 4;
        widenSingles_ = std::is_same_v<Sink, ChunkSink> && observer_ == nullptr &&
                        options_.singleAt == NoOffset && !from_.integralNumbers &&
                        from_.numberSize == 4 && to_.numberSize == 8;
        floatTag_ = from_.version == 0x54 ? ConstantTag::Integer53 : ConstantTag::Number;
        for (std::size_t tag = 0; tag < 256; ++tag)
            values_[tag] = ValueOf(std::uint8_t(tag));
        for (const FunctionPart part : parts_)
            minFunction_ += MinPartSize(part);
    }

    // Reads the main function and all nested ones; returns where it ends.
    std::size_t MainFunction()
    {
        Function(1);
        return in_.Offset();
    }

    [[nodiscard]] const FunctionCounts& Counts() const noexcept { return counts_; }

private:
    static constexpr std::uint64_t IntLimit = std::numeric_limits<std::int32_t>::max();
    static constexpr std::uint64_t SizeLimit = std::numeric_limits<std::uint64_t>::max();

    void Function(std::size_t depth)
    {
        if (depth > MaxFunctionNesting)
            in_.Fail(in_.Offset(), "functions nested deeper than " + std::to_string(MaxFunctionNesting) +
                                       " levels");
        ++counts_.functions;
        // Each version's parts in a row, known here: no jump through a table for each.
        switch (from_.version) {
        case 0x50: Parts<FunctionLayouts::Lua50>(depth); break;
        case 0x51: Parts<FunctionLayouts::Lua51>(depth); break;
        case 0x52: Parts<FunctionLayouts::Lua52>(depth); break;
        case 0x53: Parts<FunctionLayouts::Lua53>(depth); break;
        default: Parts<FunctionLayouts::Lua54>(depth); break;
        }
    }

    template <const auto& Layout>
    [[gnu::always_inline]] void Parts(std::size_t depth)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (Part(Layout[I], depth), ...);
        }(std::make_index_sequence<std::size(Layout)>{});
    }

    [[gnu::always_inline]] void Part(FunctionPart part, std::size_t depth)
    {
        switch (part) {
        case FunctionPart::Source: String("source length"); break;
        case FunctionPart::LineDefined: Int("line defined"); break;
        case FunctionPart::LastLineDefined: Int("last line defined"); break;
        case FunctionPart::FourBytes: out_.Copy(in_.Skip(4, "upvalue, parameter, vararg and stack counts"), 4); break;
        case FunctionPart::ThreeBytes: out_.Copy(in_.Skip(3, "parameter, vararg and stack counts"), 3); break;
        case FunctionPart::Code: Code(); break;
        case FunctionPart::Constants: Constants(); break;
        case FunctionPart::Upvalues: {
            const std::size_t each = varints_ ? 3 : 2;
            const std::size_t n = Count(each, "upvalue count");
            out_.Copy(in_.Skip(n * each, "upvalues"), n * each);
            break;
        }
        case FunctionPart::Functions: {
            const std::size_t n = Count(minFunction_, "function count");
            for (std::size_t i = 0; i < n; ++i)
                Function(depth + 1);
            break;
        }
        case FunctionPart::LineInfo:
            if (varints_) {
                const std::size_t n = Count(1, "line info count");
                out_.Copy(in_.Skip(n, "line info"), n);
            } else {
                Ints(Count(from_.intSize, "line info count"), "line info");
            }
            break;
        case FunctionPart::AbsLineInfo: {
            const std::size_t n = Count(2, "absolute line info count");
            for (std::size_t i = 0; i < n; ++i) {
                Int("absolute line info pc");
                Int("absolute line info line");
            }
            break;
        }
        case FunctionPart::Locals: {
            const std::size_t n = Count(MinStringSize() + 2 * MinIntSize(), "local count");
            if (copyStrings_) {
                CopiedLocals(n);
                break;
            }
            if (reencodeStrings_) {
                ReencodedStrings(n, 2, [&] { OneLocal(); });
                break;
            }
            for (std::size_t i = 0; i < n; ++i)
                OneLocal();
            break;
        }
        case FunctionPart::UpvalueNames: {
            const std::size_t n = Count(MinStringSize(), "upvalue name count");
            if (copyStrings_) {
                const std::uint8_t* run = in_.Here();
                for (std::size_t i = 0; i < n; ++i)
                    SkippedString("upvalue name length");
                CopyFrom(run);
                break;
            }
            if (reencodeStrings_) {
                ReencodedStrings(n, 0, [&] { String("upvalue name length"); });
                break;
            }
            for (std::size_t i = 0; i < n; ++i)
                String("upvalue name length");
            break;
        }
        }
    }

    // A local: its name, start pc and end pc.
    void OneLocal()
    {
        String("local name length");
        if (!varints_ && (sameInts_ || !Sink::Writes) && in_.Left() >= 2 * from_.intSize) {
            // start and end pc, both there and kept as they stand
            Bytes(in_.Skip(2 * from_.intSize, "local start pc"), 2 * from_.intSize);
            return;
        }
        Int("local start pc");
        Int("local end pc");
    }

    [[nodiscard]] std::size_t MinIntSize() const noexcept { return varints_ ? 1 : from_.intSize; }
    [[nodiscard]] std::size_t MinStringSize() const noexcept
    {
        return from_.version >= 0x53 ? 1 : from_.sizeTSize;
    }
    [[nodiscard]] std::size_t MinPartSize(FunctionPart part) const noexcept
    {
        switch (part) {
        case FunctionPart::Source: return MinStringSize();
        case FunctionPart::FourBytes: return 4;
        case FunctionPart::ThreeBytes: return 3;
        default: return MinIntSize(); // a line or a count
        }
    }

    // --- ints, counts, varints

    [[noreturn, gnu::cold, gnu::noinline]] void DoesNotFit(std::size_t at, std::string_view what,
                                                           std::int64_t value, std::string_view type) const
    {
        throw Error::At(ErrorKind::Conversion, at,
                        std::string(what) + " " + std::to_string(value) + " does not fit in a " +
                            std::to_string(to_.intSize) + "-byte " + std::string(type));
    }

    static bool FitsSigned(std::int64_t value, std::size_t width) noexcept
    {
        return width >= 8 || (value >= std::numeric_limits<std::int32_t>::min() &&
                              value <= std::numeric_limits<std::int32_t>::max());
    }

    // An int (5.4: a varint no larger than INT_MAX, copied as it stands).
    [[gnu::always_inline]] std::int64_t Int(std::string_view what)
    {
        if (varints_)
            return std::int64_t(Varint(IntLimit, what));
        const std::size_t at = in_.Offset();
        const std::int64_t value = in_.Signed(from_.intSize, what);
        PutInt(at, value, what);
        return value;
    }

    // Writes an int read at `at` in the target's width.
    [[gnu::always_inline]] void PutInt(std::size_t at, std::int64_t value, std::string_view what)
    {
        if constexpr (Sink::Writes) {
            if (!FitsSigned(value, to_.intSize)) [[unlikely]]
                DoesNotFit(at, what, value, "int");
            Put(std::uint64_t(value), to_.intSize);
        }
    }

    // `n` ints in a row.
    void Ints(std::size_t n, std::string_view what)
    {
        if (sameInts_ || !Sink::Writes) {
            out_.Copy(in_.Skip(n * from_.intSize, what), n * from_.intSize);
            return;
        }
        // Read as one span (Count has checked that it is there).
        const std::size_t width = from_.intSize;
        const std::size_t start = in_.Offset();
        const std::uint8_t* ints = in_.Skip(n * width, what);
        if constexpr (std::is_same_v<Sink, ChunkSink>) {
            if (width == to_.intSize) { // only the byte order differs
                Reversed(ints, n, width);
                return;
            }
        }
        const bool little = from_.endian == Endian::Little;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t value = ChunkCursor::SignExtend(LoadUnsigned(ints + i * width, width, little), width);
            PutInt(start + i * width, value, what);
        }
    }

    // `n` words of `width` bytes (4 or 8), checked to be there, written in
    // the other byte order.
    void Reversed(const std::uint8_t* words, std::size_t n, std::size_t width)
    {
        if constexpr (std::is_same_v<Sink, ChunkSink>) {
            // in pieces, so that no one write asks the sink for more than a piece
            constexpr std::size_t Piece = 16384;
            for (std::size_t done = 0; done < n;) {
                std::uint8_t* to = Room(width);
                const std::size_t k = std::min({Piece, n - done, out_.Room() / width});
                if (width == 4)
                    ReverseWords4(words + done * 4, to, k);
                else
                    ReverseWords8(words + done * 8, to, k);
                out_.Advance(k * width);
                done += k;
            }
        } else {
            const bool little = from_.endian == Endian::Little;
            for (std::size_t i = 0; i < n; ++i)
                out_.Unsigned(LoadUnsigned(words + i * width, width, little), width);
        }
    }

    // Where the next `count` bytes of output go (at most ChunkDrain::MinRoom:
    // a drained sink's room is refilled for them first), stored directly and
    // then passed with out_.Advance(count): the one place where the codec
    // writes other than through the sink's own calls.
    [[nodiscard, gnu::always_inline]] std::uint8_t* Room(std::size_t count) { return out_.Reserve(count); }

    // `value` as `width` bytes (1..8) of the target's byte order, stored
    // from here with the output's position in a local.
    [[gnu::always_inline]] void Put(std::uint64_t value, std::size_t width)
    {
        if constexpr (std::is_same_v<Sink, ChunkSink>) {
            PutUnsigned(Room(width), value, width, to_.endian == Endian::Little);
            out_.Advance(width);
        } else {
            out_.Unsigned(value, width);
        }
    }

    // `n` bytes copied, a short run (most strings) in place, without a call.
    [[gnu::always_inline]] static void CopySmall(std::uint8_t* to, const std::uint8_t* from, std::size_t n)
    {
        if (n >= 8 && n <= 16) { // two 8-byte moves that may overlap
            std::uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + n - 8, &tail, 8);
        } else if (n >= 4 && n < 8) {
            std::uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + n - 4, &tail, 4);
        } else if (n < 4) {
            for (std::size_t k = 0; k < n; ++k)
                to[k] = from[k];
        } else {
            std::memcpy(to, from, n);
        }
    }

    // `n` bytes checked to be there, copied to the output: a short run (most
    // strings, a local's pcs) in place, without a call.
    [[gnu::always_inline]] void Bytes(const std::uint8_t* from, std::size_t n)
    {
        if constexpr (std::is_same_v<Sink, ChunkSink>) {
            if (n > out_.Room()) [[unlikely]] { // past a drained sink's room: in pieces
                out_.Copy(from, n);
                return;
            }
            CopySmall(out_.End(), from, n);
            out_.Advance(n);
        } else {
            out_.Copy(from, n);
        }
    }

    // A count of elements of at least `each` bytes, checked against what is
    // left before it is written: a count that does not read is never one
    // that does not fit.
    [[gnu::always_inline]] std::size_t Count(std::size_t each, std::string_view what)
    {
        const std::size_t at = in_.Offset();
        const std::int64_t count = varints_ ? std::int64_t(Varint(IntLimit, what)) : in_.Signed(from_.intSize, what);
        // count * each > left exactly when count > left / each, without the division
        std::uint64_t bytes = 0;
        if (count < 0 || __builtin_mul_overflow(std::uint64_t(count), std::uint64_t(each ? each : 1), &bytes) ||
            bytes > in_.Left()) [[unlikely]]
            BadCount(at, what, count);
        if (!varints_)
            PutInt(at, count, what);
        return std::size_t(count);
    }

    [[noreturn, gnu::cold, gnu::noinline]] void BadCount(std::size_t at, std::string_view what,
                                                         std::int64_t count) const
    {
        if (count < 0)
            in_.Fail(at, "negative " + std::string(what) + " " + std::to_string(count));
        in_.Fail(at, std::string(what) + " " + std::to_string(count) +
                         " is more than the rest of the file holds (" + std::to_string(in_.Left()) + " bytes)");
    }

    // 5.4: 7 bits a byte, most significant first, the last byte marked by 0x80;
    // refused beyond `limit` as Lua's loader does. Copied as it stands.
    std::uint64_t Varint(std::uint64_t limit, std::string_view what)
    {
        const std::size_t at = in_.Offset();
        const std::uint8_t* start = in_.Here();
        std::uint64_t value = 0;
        std::uint8_t byte = 0;
        do {
            byte = in_.Byte(what);
            if (value >= (limit >> 7))
                in_.Fail(at, std::string(what) + " is too large");
            value = (value << 7) | (byte & 0x7Fu);
        } while ((byte & 0x80u) == 0);
        out_.Copy(start, in_.Offset() - at);
        return value;
    }

    // Writes a size_t read at `at` in the target's width.
    [[gnu::always_inline]] void PutSize(std::size_t at, std::uint64_t value, std::string_view what)
    {
        if constexpr (Sink::Writes) {
            if (to_.sizeTSize < 8 && value > std::numeric_limits<std::uint32_t>::max()) [[unlikely]]
                SizeDoesNotFit(at, what, value);
            Put(value, to_.sizeTSize);
        }
    }

    [[noreturn, gnu::cold, gnu::noinline]] void SizeDoesNotFit(std::size_t at, std::string_view what,
                                                               std::uint64_t value) const
    {
        throw Error::At(ErrorKind::Conversion, at,
                        std::string(what) + " " + std::to_string(value) + " does not fit in a " +
                            std::to_string(to_.sizeTSize) + "-byte size_t");
    }

    // --- strings

    // A string: its size (the bytes, plus one; 0: no string) is checked
    // against what is left before it is written.
    [[gnu::always_inline]] void String(std::string_view what)
    {
        const std::size_t at = in_.Offset();
        if (!varints_ && from_.version <= 0x52) { // a size_t, counting the final 0
            const std::uint64_t size = in_.Unsigned(from_.sizeTSize, what);
            if (size > in_.Left()) [[unlikely]]
                StringTooLong(at, what, size);
            PutSize(at, size, what);
            Bytes(in_.Skip(std::size_t(size), "string"), std::size_t(size));
            return;
        }
        std::uint64_t size = 0;
        bool sizeT = true; // the size is a size_t (5.3: after FF, a form that is kept)
        if (varints_) {
            size = Varint(SizeLimit, what);
            sizeT = false;
        } else if (from_.version >= 0x53) {
            const std::uint8_t first = in_.Byte(what);
            out_.Byte(first);
            sizeT = first == 0xFF;
            size = sizeT ? in_.Unsigned(from_.sizeTSize, what) : first;
        } else {
            size = in_.Unsigned(from_.sizeTSize, what);
        }
        // 5.0 to 5.2 count the final 0 byte as a byte of the string.
        const std::uint64_t bytes = from_.version <= 0x52 || size == 0 ? size : size - 1;
        if (bytes > in_.Left()) [[unlikely]]
            StringTooLong(at, what, bytes);
        if (sizeT)
            PutSize(at, size, what);
        Bytes(in_.Skip(std::size_t(bytes), "string"), std::size_t(bytes));
    }

    // --- runs kept as they stand (copyStrings_: sizes, ints and byte order
    // alike), read through and then copied at once

    // The bytes read since `run`, copied.
    [[gnu::always_inline]] void CopyFrom(const std::uint8_t* run)
    {
        out_.Copy(run, std::size_t(in_.Here() - run));
    }

    // A string of 5.0 to 5.2 read through, checked as String checks it.
    [[gnu::always_inline]] void SkippedString(std::string_view what)
    {
        const std::size_t at = in_.Offset();
        const std::uint64_t size = in_.Unsigned(from_.sizeTSize, what);
        if (size > in_.Left()) [[unlikely]]
            StringTooLong(at, what, size);
        (void)in_.Skip(std::size_t(size), "string");
    }

    // Re-encoding with the cursors held in locals (as WidenedSingles does):
    // the input from `in` (`held` bytes in), the output from `out` (`room`
    // bytes of room). An item not all in, past the room, or with a value
    // that does not fit the target is left to the general way, which waits,
    // drains or tells why.
    struct Cursors {
        const std::uint8_t* in;
        std::size_t held;
        std::uint8_t* out;
        std::size_t room;
    };

    [[nodiscard, gnu::always_inline]] Cursors Take() { return {in_.Here(), in_.Held(), out_.End(), out_.Room()}; }
    [[gnu::always_inline]] void Give(const Cursors& from, const Cursors& to)
    {
        (void)in_.Skip(std::size_t(to.in - from.in), "string");
        out_.Advance(std::size_t(to.out - from.out));
    }

    // One item of 5.0 to 5.2 at `c`: `tagged` a constant's type byte first,
    // then a string, then `ints` ints (at most 2); false, nothing moved, where
    // it is left to the general way.
    // The widths are the layouts' where given as 0, else these (the same).
    template <std::size_t SizeIn = 0, std::size_t SizeOut = 0, std::size_t IntIn = 0, std::size_t IntOut = 0>
    [[nodiscard, gnu::always_inline]] bool ReencodedItem(Cursors& c, bool tagged, std::size_t ints)
    {
        const std::size_t sizeIn = SizeIn ? SizeIn : from_.sizeTSize, sizeOut = SizeOut ? SizeOut : to_.sizeTSize;
        const std::size_t intIn = IntIn ? IntIn : from_.intSize, intOut = IntOut ? IntOut : to_.intSize;
        const bool littleIn = from_.endian == Endian::Little, littleOut = to_.endian == Endian::Little;
        const std::size_t tag = tagged ? 1 : 0;
        if (c.held < tag + sizeIn)
            return false;
        const std::uint64_t size = LoadUnsigned(c.in + tag, sizeIn, littleIn);
        if (size > c.held || (sizeOut < 8 && size > std::numeric_limits<std::uint32_t>::max()))
            return false;
        const std::size_t itemIn = tag + sizeIn + std::size_t(size) + ints * intIn;
        const std::size_t itemOut = tag + sizeOut + std::size_t(size) + ints * intOut;
        if (itemIn > c.held || itemOut > c.room)
            return false;
        std::int64_t values[2] = {};
        bool fit = true;
        for (std::size_t k = 0; k < ints; ++k) {
            values[k] = ChunkCursor::SignExtend(
                LoadUnsigned(c.in + tag + sizeIn + std::size_t(size) + k * intIn, intIn, littleIn), intIn);
            fit = fit && FitsSigned(values[k], intOut);
        }
        if (!fit)
            return false;
        if (tagged)
            c.out[0] = c.in[0];
        PutUnsigned(c.out + tag, size, sizeOut, littleOut);
        std::uint8_t* const to = c.out + tag + sizeOut;
        const std::uint8_t* const from = c.in + tag + sizeIn;
        if (size <= 32 && c.held - (tag + sizeIn) >= 32 && c.room - (tag + sizeOut) >= 32) {
            // A short string as 32 bytes, whatever its length: no branch on
            // it; what is past it is written over next (the ints, the next item).
            std::memcpy(to, from, 32);
        } else {
            CopySmall(to, from, std::size_t(size));
        }
        for (std::size_t k = 0; k < ints; ++k)
            PutUnsigned(c.out + tag + sizeOut + std::size_t(size) + k * intOut, std::uint64_t(values[k]), intOut,
                        littleOut);
        c.in += itemIn;
        c.held -= itemIn;
        c.out += itemOut;
        c.room -= itemOut;
        return true;
    }

    // `n` items, each a string and `ints` ints (locals: 2, upvalue names:
    // 0); one left to the general way goes through `one`, and the loop goes on.
    template <class One>
    void ReencodedStrings(std::size_t n, std::size_t ints, One&& one)
    {
        for (std::size_t i = 0; i < n;) {
            if constexpr (std::is_same_v<Sink, ChunkSink>) {
                const Cursors start = Take();
                Cursors c = start;
                if (reencode32To64_) // a 32-bit chunk to a 64-bit machine's: its widths known here
                    while (i < n && ReencodedItem<4, 8, 4, 4>(c, false, ints))
                        ++i;
                else
                    while (i < n && ReencodedItem(c, false, ints))
                        ++i;
                Give(start, c);
                if (i == n)
                    break;
            }
            one();
            ++i;
        }
    }

    // Of the next `most` constants, those that are strings one after
    // another, re-encoded; returns how many.
    std::size_t ReencodedStringConstants(std::size_t most)
    {
        if constexpr (std::is_same_v<Sink, ChunkSink>) {
            const Cursors start = Take();
            Cursors c = start;
            std::size_t k = 0;
            if (reencode32To64_)
                while (k < most && c.held > 0 && values_[c.in[0]] == Value::String &&
                       ReencodedItem<4, 8, 4, 4>(c, true, 0))
                    ++k;
            else
                while (k < most && c.held > 0 && values_[c.in[0]] == Value::String && ReencodedItem(c, true, 0))
                    ++k;
            Give(start, c);
            return k;
        } else {
            (void)most;
            return 0;
        }
    }

    // `n` locals: each a name, a start pc and an end pc.
    void CopiedLocals(std::size_t n)
    {
        const std::uint8_t* run = in_.Here();
        const std::size_t pcs = 2 * from_.intSize;
        for (std::size_t i = 0; i < n; ++i) {
            SkippedString("local name length");
            if (in_.Left() >= pcs) {
                (void)in_.Skip(pcs, "local start pc");
                continue;
            }
            (void)in_.Skip(from_.intSize, "local start pc");
            (void)in_.Skip(from_.intSize, "local end pc");
        }
        CopyFrom(run);
    }

    [[noreturn, gnu::cold, gnu::noinline]] void StringTooLong(std::size_t at, std::string_view what,
                                                              std::uint64_t bytes) const
    {
        in_.Fail(at, std::string(what) + " " + std::to_string(bytes) +
                         " is more than the rest of the file holds (" + std::to_string(in_.Left()) + " bytes)");
    }

    // --- code

    void Code()
    {
        const std::size_t width = from_.instructionSize;
        const std::size_t n = Count(width, "instruction count");
        const std::uint8_t* words = in_.Skip(n * width, "instructions");
        if constexpr (Sink::Writes) {
            const bool little = from_.endian == Endian::Little;
            if (width == to_.instructionSize && from_.endian == to_.endian) {
                out_.Copy(words, n * width);
                return;
            }
            if (width == to_.instructionSize) { // the other byte order: each word fits
                Reversed(words, n, width);
                return;
            }
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t word = LoadUnsigned(words + i * width, width, little);
                if (to_.instructionSize < 8 && word > std::numeric_limits<std::uint32_t>::max())
                    throw Error::At(ErrorKind::Conversion, in_.Offset() - (n - i) * width,
                                    "instruction " + Hex(word) + " does not fit in " +
                                        std::to_string(to_.instructionSize) + " bytes");
                Put(word, to_.instructionSize);
            }
        }
    }

    static std::string Hex(std::uint64_t value)
    {
        char text[24];
        std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
        return text;
    }

    // --- constants

    enum class Value { None, OneByte, Number, Integer, String, Unknown };

    [[nodiscard]] Value ValueOf(std::uint8_t tag) const noexcept
    {
        namespace T = ConstantTag;
        const std::uint8_t v = from_.version;
        if (tag == T::Nil)
            return Value::None;
        if (tag == T::ShortString || (v >= 0x53 && tag == T::LongString))
            return Value::String;
        if (v == 0x54) {
            if (tag == T::Boolean || tag == T::True54)
                return Value::None;
            if (tag == T::Number)
                return Value::Integer;
            if (tag == T::Integer53)
                return Value::Number;
            return Value::Unknown;
        }
        if (tag == T::Boolean && v != 0x50)
            return Value::OneByte;
        if (tag == T::Number)
            return Value::Number;
        if (tag == T::Integer53 && v == 0x53)
            return Value::Integer;
        return Value::Unknown;
    }

    void Constants()
    {
        const std::size_t n = Count(1, "constant count");
        // With copyStrings_, the constants that stay as they are (nil,
        // booleans, strings) are read through and copied a run at a time.
        const std::uint8_t* run = in_.Here();
        for (std::size_t i = 0; i < n; ++i) {
            if (copyStrings_) {
                const Value value = values_[in_.Peek("constant type")];
                if (value == Value::None || value == Value::OneByte || value == Value::String) {
                    (void)in_.Byte("constant type");
                    if (value == Value::OneByte)
                        (void)in_.Byte("boolean constant");
                    else if (value == Value::String)
                        SkippedString("string constant length");
                    continue;
                }
                CopyFrom(run);
            }
            if (reencodeStrings_) {
                i += ReencodedStringConstants(n - i);
                if (i == n)
                    break;
            }
            if (widenSingles_) {
                i += WidenedSingles(n - i);
                run = in_.Here();
                if (i == n)
                    break;
            }
            OneConstant();
            run = in_.Here();
        }
        if (copyStrings_)
            CopyFrom(run);
    }

    // The constant here, written as the target has it.
    void OneConstant()
    {
        const std::size_t at = in_.Offset();
        const std::uint8_t tag = in_.Byte("constant type");
        out_.Byte(tag);
        switch (values_[tag]) {
        case Value::None: break;
        case Value::OneByte: out_.Byte(in_.Byte("boolean constant")); break;
        case Value::Number: Number(at); break;
        case Value::Integer: Integer(at); break;
        case Value::String: String("string constant length"); break;
        case Value::Unknown:
            if (tag == ConstantTag::Boolean)
                in_.Fail(at, "boolean constant in a Lua 5.0 chunk");
            in_.Fail(at, "unknown constant type " + std::to_string(tag));
        }
    }

    // A lua_Number: a float or double (5.1, 5.2 with the integral flag: an
    // integer). The observer is told of it once its bytes are known to be there.
    void Number(std::size_t at)
    {
        ++counts_.floatConstants;
        const std::size_t width = at == options_.singleAt ? 4 : from_.numberSize;
        const std::uint64_t bits = in_.Unsigned(width, "number constant");
        if (observer_)
            observer_->Number(at);
        if constexpr (Sink::Writes) {
            if (from_.integralNumbers) {
                PutInteger(at, ChunkCursor::SignExtend(bits, width), to_.numberSize, "integer number constant");
            } else if (width == to_.numberSize) {
                Put(bits, width);
            } else if (width == 4) {
                Put(WidenSingleBits(std::uint32_t(bits)), 8);
            } else {
                const NarrowedDouble narrowed = NarrowDoubleBits(bits);
                if (!narrowed.exact)
                    Rounded(at, bits, narrowed.bits);
                Put(narrowed.bits, 4);
            }
        }
    }

    void Rounded(std::size_t at, std::uint64_t before, std::uint32_t after)
    {
        const RoundedConstant constant{at, std::bit_cast<double>(before), std::bit_cast<float>(after)};
        if (options_.exact) {
            char text[96];
            std::snprintf(text, sizeof text, "number constant %.17g would round to %.9g as a float",
                          constant.before, double(constant.after));
            throw Error::At(ErrorKind::Conversion, at, text);
        }
        if (options_.rounded)
            options_.rounded->push_back(constant);
    }

    // Of the next `most` constants, those that are singles one after another,
    // each widened to a double as Number does, with the cursors held in
    // locals: the bulk of a table of numbers. Only whole constants that are
    // there are taken; the first other one (or a cut one) is left to the
    // general path. Returns how many were taken.
    std::size_t WidenedSingles(std::size_t most)
    {
        if constexpr (std::is_same_v<Sink, ChunkSink>) {
            // As many as are in and fit the sink's room (a drained sink's is a piece).
            const std::size_t limit = std::min({most, in_.Held() / 5, out_.Room() / 9});
            const std::uint8_t* in = in_.Here();
            std::uint8_t* out = out_.End();
            const bool littleIn = from_.endian == Endian::Little;
            const bool littleOut = to_.endian == Endian::Little;
            std::size_t k = 0;
            for (; k < limit && in[0] == floatTag_; ++k, in += 5, out += 9) {
                out[0] = in[0];
                PutUnsigned(out + 1, WidenSingleBits(std::uint32_t(LoadUnsigned(in + 1, 4, littleIn))), 8,
                            littleOut);
            }
            (void)in_.Skip(5 * k, "number constant");
            out_.Advance(9 * k);
            counts_.floatConstants += k;
            return k;
        } else {
            (void)most;
            return 0;
        }
    }

    // A lua_Integer (5.3, 5.4).
    void Integer(std::size_t at)
    {
        ++counts_.integerConstants;
        const std::int64_t value = in_.Signed(from_.integerSize, "integer constant");
        if constexpr (Sink::Writes)
            PutInteger(at, value, to_.integerSize, "integer constant");
    }

    void PutInteger(std::size_t at, std::int64_t value, std::size_t width, std::string_view what)
    {
        if (!FitsSigned(value, width))
            throw Error::At(ErrorKind::Conversion, at,
                            std::string(what) + " " + std::to_string(value) + " does not fit in " +
                                std::to_string(width) + " bytes");
        Put(std::uint64_t(value), width);
    }

    ChunkCursor in_;
    const Layout& from_;
    const Layout& to_;
    Sink& out_;
    std::span<const FunctionPart> parts_;
    bool varints_;
    CodecOptions options_;
    Observer* observer_;
    bool sameInts_ = false;
    bool copyStrings_ = false;  // strings and ints kept as they stand: runs of them copied
    bool reencodeStrings_ = false; // else, 5.0 to 5.2: runs of them re-encoded in a tight loop
    bool reencode32To64_ = false;  // of those, 4-byte ints and size_t to 4-byte ints and 8-byte size_t
    bool widenSingles_ = false; // singles become doubles, nothing else is told of them
    std::uint8_t floatTag_ = 0; // the type byte of a lua_Number constant
    Value values_[256] = {};    // ValueOf of each type byte
    std::size_t minFunction_ = 0;
    FunctionCounts counts_;
};
