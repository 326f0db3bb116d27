/*
 * Converts text between UTF-8 and code points, and lowers single letters by arithmetic on code
 * point ranges. Decoding checks its input and puts a replacement mark where it is malformed;
 * encoding takes the code points as they come. No state is kept between calls.
 */
#include "Utf8.h"

#include <cstddef>

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string out;
    // Code points never outnumber the bytes they come from, so this is room enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // The smallest code point that needs this length; anything below is an overlong form, such
        // as C0 80 for zero, and is refused.
        char32_t least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, least = 0x10000;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80)
                break;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            c = c << 6 | (static_cast<unsigned char>(text[j]) & 0x3F);
        }
        const bool complete = j == i + 1 + std::size_t(extra);
        if (!complete || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            // A complete but forbidden sequence is skipped whole, for one mark. A broken one gives
            // up its lead byte only, so E2 82 41 yields two marks and then "A".
            i = complete ? j : i + 1;
            continue;
        }
        out.push_back(c);
        i = j;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // 0xE9 becomes C3 A9: the top bits 3 go in the lead byte, the low six bits 0x29 in the
            // next.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char32_t LowerCaseLetter(char32_t c)
{
    // 0xD7 is the multiplication sign, sitting among the capitals.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20; // ASCII and Latin-1
    if (c == 0x178)
        return 0xFF; // Y with diaeresis, whose small letter is in Latin-1
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149
        && c != 0x17F) {
        // Latin Extended-A pairs capital and small letters; the pairs start on
        // an even code point except in 0x139-0x148 and 0x179-0x17E.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x100 gives 0x101 and 0x139 gives 0x13A, while 0x101, already small, stays.
        return (c % 2 == 1) == oddPairs ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 0x20; // Greek
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20; // Cyrillic
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}
