#pragma once

#include "ByteOrder.h"
#include "Error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// Where a ChunkCursor learns how much of its input is there yet, for an
// input converted while it is still being read: the bytes stay where they
// are, only not all of them are in at first.
class ChunkSource {
public:
    virtual ~ChunkSource() = default;
    // Waits until at least the first `count` bytes of the input are in
    // (`count` no more than its size) and returns how many are. What it
    // throws stops the conversion.
    [[nodiscard]] virtual std::size_t Ready(std::size_t count) = 0;
};

// A cursor over untrusted chunk bytes: every read is checked against what is
// left first, and a failure is an Error (ErrorKind::Chunk) naming the input
// offset and the field. The checks are inline and build no text; only a
// failure does. With a ChunkSource, a read past what is in waits for it.
class ChunkCursor {
public:
    ChunkCursor(std::span<const std::uint8_t> bytes, std::size_t offset, bool littleEndian,
                ChunkSource* source = nullptr)
        : bytes_(bytes), offset_(offset), in_(source ? source->Ready(offset) : bytes.size()),
          littleEndian_(littleEndian), source_(source)
    {
    }

    [[nodiscard]] std::size_t Offset() const noexcept { return offset_; }
    // The bytes from here to the input's end.
    [[nodiscard]] std::size_t Left() const noexcept { return bytes_.size() - offset_; }
    // Of those, the ones in already: what may be read without a check.
    [[nodiscard]] std::size_t Held() const noexcept { return in_ - offset_; }
    [[nodiscard]] const std::uint8_t* Here() const noexcept { return bytes_.data() + offset_; }
    [[nodiscard]] bool LittleEndian() const noexcept { return littleEndian_; }
    void SetLittleEndian(bool littleEndian) noexcept { littleEndian_ = littleEndian; }

    [[gnu::always_inline]] void Need(std::size_t count, std::string_view field)
    {
        if (count > Held()) [[unlikely]]
            More(count, field);
    }
    [[nodiscard, gnu::always_inline]] std::uint8_t Byte(std::string_view field)
    {
        Need(1, field);
        return bytes_[offset_++];
    }
    // The next byte, not moved past.
    [[nodiscard, gnu::always_inline]] std::uint8_t Peek(std::string_view field)
    {
        Need(1, field);
        return bytes_[offset_];
    }
    // An unsigned value of `width` bytes (1..8) in the chunk's byte order.
    [[nodiscard, gnu::always_inline]] std::uint64_t Unsigned(std::size_t width, std::string_view field)
    {
        Need(width, field);
        const std::uint64_t value = LoadUnsigned(bytes_.data() + offset_, width, littleEndian_);
        offset_ += width;
        return value;
    }
    // A two's complement value of `width` bytes (4 or 8).
    [[nodiscard, gnu::always_inline]] std::int64_t Signed(std::size_t width, std::string_view field)
    {
        return SignExtend(Unsigned(width, field), width);
    }
    // Moves on `count` bytes, checked; returns where they start.
    [[gnu::always_inline]] const std::uint8_t* Skip(std::size_t count, std::string_view field)
    {
        Need(count, field);
        const std::uint8_t* start = Here();
        offset_ += count;
        return start;
    }

    [[noreturn]] void Fail(std::size_t at, const std::string& reason) const
    {
        throw Error::At(ErrorKind::Chunk, at, reason);
    }

    [[nodiscard]] static std::int64_t SignExtend(std::uint64_t raw, std::size_t width) noexcept
    {
        if (width >= 8)
            return static_cast<std::int64_t>(raw);
        const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
        return static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
    }

private:
    // Past what is in: waits for it, or fails when the input ends first.
    [[gnu::cold, gnu::noinline]] void More(std::size_t count, std::string_view field)
    {
        if (source_ == nullptr || count > Left())
            Truncated(count, field);
        in_ = source_->Ready(offset_ + count);
        if (count > Held()) // the source gave less than asked
            Truncated(count, field);
    }

    [[noreturn, gnu::cold, gnu::noinline]] void Truncated(std::size_t count, std::string_view field) const
    {
        Fail(offset_, "truncated: " + std::string(field) + " needs " + std::to_string(count) +
                          " bytes, " + std::to_string(Left()) + " left");
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
    std::size_t in_; // the bytes in from the start
    bool littleEndian_;
    ChunkSource* source_;
};

// Where a ChunkSink hands its bytes when its room is full, so that an output
// need not be held whole: each piece is taken as it is made.
class ChunkDrain {
public:
    // The least room Drain gives: any one put but a copy fits in it.
    static constexpr std::size_t MinRoom = 64;

    virtual ~ChunkDrain() = default;
    // Takes `filled`, the bytes written into the room given last (none at
    // the start), and gives the room to write into next, at least MinRoom
    // bytes, valid until the next call. What it throws stops the conversion.
    [[nodiscard]] virtual std::span<std::uint8_t> Drain(std::span<const std::uint8_t> filled) = 0;
    // Takes the last bytes, once the output is whole.
    virtual void Finish(std::span<const std::uint8_t> filled) = 0;
};

// Where a conversion writes: either room for the whole output taken
// beforehand (no field grows more than twice), where a put is a store, or a
// room that a ChunkDrain empties whenever a put does not fit.
class ChunkSink {
public:
    ChunkSink(std::span<std::uint8_t> room, bool littleEndian)
        : start_(room.data()), out_(room.data()), end_(room.data() + room.size()), littleEndian_(littleEndian)
    {
    }
    ChunkSink(ChunkDrain& drain, bool littleEndian) : drain_(&drain), littleEndian_(littleEndian)
    {
        Take(drain.Drain({}));
    }

    static constexpr bool Writes = true;

    void Byte(std::uint8_t value)
    {
        Need(1);
        *out_++ = value;
    }
    void Copy(const std::uint8_t* from, std::size_t count)
    {
        if (count > Room()) [[unlikely]] {
            CopyInPieces(from, count);
            return;
        }
        std::memcpy(out_, from, count);
        out_ += count;
    }
    void Unsigned(std::uint64_t value, std::size_t width)
    {
        Need(width);
        PutUnsigned(out_, value, width, littleEndian_);
        out_ += width;
    }
    [[nodiscard]] std::uint8_t* End() const noexcept { return out_; }
    // The bytes that can be written through End() before a put drains.
    [[nodiscard]] std::size_t Room() const noexcept { return std::size_t(end_ - out_); }
    // End(), with at least `count` bytes of room (at most ChunkDrain::MinRoom)
    // behind it: a drained sink hands its bytes on first.
    [[nodiscard]] std::uint8_t* Reserve(std::size_t count)
    {
        Need(count);
        return out_;
    }
    // Moves on past `count` bytes written through End(), at most Room().
    void Advance(std::size_t count) noexcept { out_ += count; }

    // The bytes written in all.
    [[nodiscard]] std::size_t Written() const noexcept { return drained_ + std::size_t(out_ - start_); }
    // Hands the last bytes to the drain (none without one).
    void Finish()
    {
        if (drain_ != nullptr)
            drain_->Finish({start_, out_});
    }

private:
    void Need(std::size_t count)
    {
        if (count > Room()) [[unlikely]]
            Refill();
    }

    void Refill()
    {
        if (drain_ == nullptr) // the room was taken for the largest output
            throw std::length_error("chunk output larger than its room");
        const std::span<const std::uint8_t> filled(start_, out_);
        drained_ += filled.size();
        Take(drain_->Drain(filled));
    }

    void Take(std::span<std::uint8_t> room)
    {
        start_ = out_ = room.data();
        end_ = room.data() + room.size();
    }

    void CopyInPieces(const std::uint8_t* from, std::size_t count)
    {
        while (count > 0) {
            if (Room() == 0)
                Refill();
            const std::size_t piece = count < Room() ? count : Room();
            std::memcpy(out_, from, piece);
            out_ += piece;
            from += piece;
            count -= piece;
        }
    }

    ChunkDrain* drain_ = nullptr;
    std::uint8_t* start_ = nullptr;
    std::uint8_t* out_ = nullptr;
    std::uint8_t* end_ = nullptr;
    std::size_t drained_ = 0;
    bool littleEndian_;
};

// A pass that only reads.
class NoSink {
public:
    static constexpr bool Writes = false;

    void Byte(std::uint8_t) noexcept {}
    void Copy(const std::uint8_t*, std::size_t) noexcept {}
    void Unsigned(std::uint64_t, std::size_t) noexcept {}
};
