/*
 * Builds the layout of a stock 64-bit build on this machine, and overlays a target's requested
 * fields on an input layout without touching its version.
 */
#include "Layout.h"

#include <bit>

Layout HostLayout(std::uint8_t version) noexcept
{
    Layout layout;
    layout.version = version;
    layout.endian = std::endian::native == std::endian::big ? Endian::Big : Endian::Little;
    layout.intSize = 4;
    layout.sizeTSize = 8;
#ifdef _WIN32
    layout.instructionSize = 4; // 5.0's unsigned long is 4 bytes on 64-bit Windows
#else
    layout.instructionSize = version == 0x50 ? 8 : 4;
#endif
    layout.numberSize = 8;
    layout.integralNumbers = false;
    layout.integerSize = 8;
    return layout;
}

Layout ApplyChanges(Layout input, const LayoutChanges& changes) noexcept
{
    // Layout's == compares all fields, so a width the version doesn't store must not change: a
    // 0x54 input with intSize 4 still has 4 after a request for 8, and compares equal if nothing
    // else changed.
    const bool hasIntAndSizeT = input.version != 0x54;
    const bool hasInteger = input.version >= 0x53;
    if (changes.endian)
        input.endian = *changes.endian;
    if (changes.intSize && hasIntAndSizeT)
        input.intSize = *changes.intSize;
    if (changes.sizeTSize && hasIntAndSizeT)
        input.sizeTSize = *changes.sizeTSize;
    if (changes.instructionSize)
        input.instructionSize = *changes.instructionSize;
    if (changes.numberSize)
        input.numberSize = *changes.numberSize;
    if (changes.integerSize && hasInteger)
        input.integerSize = *changes.integerSize;
    return input;
}
