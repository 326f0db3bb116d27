/*
 * Writes an offset as padded hex: 139 becomes 0x0000008B.
 */
#include "HexOffset.h"

#include <cstdio>

std::string HexOffset(std::size_t offset)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(offset));
    return text;
}
