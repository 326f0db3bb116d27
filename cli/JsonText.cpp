/*
 * Builds a JSON string literal from raw bytes in one pass from left to right. ASCII bytes go
 * through a switch that escapes the ones that need it, while a byte from 0x80 up starts a UTF-8
 * check that yields either a whole sequence to copy or one byte to escape.
 */
#include "JsonText.h"

#include <cstdint>
#include <cstdio>

namespace {

void escaped(std::string& out, unsigned code)
{
    // Backslash, u, four hex digits and the terminator take 7 characters, which holds as long as
    // `code` is at most 0xFFFF.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    out += text;
}

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t sequenceLength(std::string_view text)
{
    // Plain char may be signed; without the cast a byte such as 0xC3 could turn negative and miss
    // the ranges below.
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the text is refused before a
    // byte past it is read.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t c = std::uint8_t(text[i]);
        if (c >= 0x80) {
            if (const std::size_t length = sequenceLength(text.substr(i)); length > 0) {
                out += text.substr(i, length);
                i += length;
            } else {
                escaped(out, 0xDC00 + c);
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                escaped(out, c);
            else
                out += char(c);
        }
        ++i;
    }
    return out + "\"";
}
