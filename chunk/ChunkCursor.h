#pragma once

#include "ByteOrder.h"
#include "Error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// A cursor over untrusted chunk bytes: every read is checked against what is
// left first, and a failure is an Error (ErrorKind::Chunk) naming the input
// offset and the field. The checks are inline and build no text; only a
// failure does.
class ChunkCursor {
public:
    ChunkCursor(std::span<const std::uint8_t> bytes, std::size_t offset, bool littleEndian)
        : bytes_(bytes), offset_(offset), littleEndian_(littleEndian)
    {
    }

    [[nodiscard]] std::size_t Offset() const noexcept { return offset_; }
    [[nodiscard]] std::size_t Left() const noexcept { return bytes_.size() - offset_; }
    [[nodiscard]] const std::uint8_t* Here() const noexcept { return bytes_.data() + offset_; }
    [[nodiscard]] bool LittleEndian() const noexcept { return littleEndian_; }
    void SetLittleEndian(bool littleEndian) noexcept { littleEndian_ = littleEndian; }

    [[gnu::always_inline]] void Need(std::size_t count, std::string_view field) const
    {
        if (count > Left()) [[unlikely]]
            Truncated(count, field);
    }
    [[nodiscard, gnu::always_inline]] std::uint8_t Byte(std::string_view field)
    {
        Need(1, field);
        return bytes_[offset_++];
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
    [[noreturn, gnu::cold, gnu::noinline]] void Truncated(std::size_t count, std::string_view field) const
    {
        Fail(offset_, "truncated: " + std::string(field) + " needs " + std::to_string(count) +
                          " bytes, " + std::to_string(Left()) + " left");
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
    bool littleEndian_;
};

// Where a conversion writes: room for the whole output was taken beforehand
// (no field grows more than twice), so a put is a store.
class ChunkSink {
public:
    explicit ChunkSink(std::uint8_t* out, bool littleEndian) : out_(out), littleEndian_(littleEndian) {}

    static constexpr bool Writes = true;

    void Byte(std::uint8_t value) noexcept { *out_++ = value; }
    void Copy(const std::uint8_t* from, std::size_t count) noexcept
    {
        std::memcpy(out_, from, count);
        out_ += count;
    }
    void Unsigned(std::uint64_t value, std::size_t width) noexcept
    {
        PutUnsigned(out_, value, width, littleEndian_);
        out_ += width;
    }
    [[nodiscard]] std::uint8_t* End() const noexcept { return out_; }
    // Moves on past `count` bytes written through End().
    void Advance(std::size_t count) noexcept { out_ += count; }

private:
    std::uint8_t* out_;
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
