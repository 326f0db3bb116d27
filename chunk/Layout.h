#pragma once

#include <array>
#include <cstdint>
#include <optional>

enum class Endian : std::uint8_t { Little, Big };

// How a chunk of one Lua version is laid out: byte order, widths and number
// kinds. A conversion reads with the input's layout and writes with the
// target's; the version is never changed.
struct Layout {
    std::uint8_t version = 0x51;      // 0x50 to 0x54
    Endian endian = Endian::Little;   // 5.3, 5.4: read from LUAC_INT
    std::uint8_t intSize = 4;         // 5.0 to 5.3 (5.4 writes varints)
    std::uint8_t sizeTSize = 8;       // 5.0 to 5.3
    std::uint8_t instructionSize = 4;
    std::uint8_t numberSize = 8;      // lua_Number: 4 float, 8 double
    bool integralNumbers = false;     // 5.1, 5.2: lua_Number is an integer type
    std::uint8_t integerSize = 8;     // lua_Integer, 5.3 and 5.4
    std::array<std::uint8_t, 4> fieldWidths{6, 8, 9, 9}; // 5.0: SIZE_OP, SIZE_A, SIZE_B, SIZE_C

    friend bool operator==(const Layout&, const Layout&) = default;
};

// The fields a target names; each one left unset keeps the input's value.
struct LayoutChanges {
    std::optional<Endian> endian;
    std::optional<std::uint8_t> intSize;
    std::optional<std::uint8_t> sizeTSize;
    std::optional<std::uint8_t> instructionSize;
    std::optional<std::uint8_t> numberSize;
    std::optional<std::uint8_t> integerSize;
};

// The layout a stock 64-bit build of `version` writes on the system this
// program runs on (5.0's Instruction is an unsigned long: 8 bytes on 64-bit
// Linux, 4 on 64-bit Windows).
[[nodiscard]] Layout HostLayout(std::uint8_t version) noexcept;

// `input` with `changes` applied; fields that the version does not have
// (int and size_t in 5.4, integer before 5.3) are left as they are.
[[nodiscard]] Layout ApplyChanges(Layout input, const LayoutChanges& changes) noexcept;
