/*
 * Converts between UTF-8 text and paths, and compares two paths by the file they name or by sort
 * order. On Windows a native name that is not valid UTF-16 goes through a local encoder that puts
 * U+FFFD where a surrogate has no partner, so that text no longer leads back to the same file.
 * Elsewhere PathText passes the native bytes through unchanged.
 */
#include "Paths.h"

#include <algorithm>
#include <system_error>
#include <type_traits>

namespace {

#ifdef _WIN32
// The lead byte carries the length and top bits, each later byte six more: U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A wide (UTF-16) name in UTF-8, a lone surrogate shown as U+FFFD.
template <class Native>
std::string replacingLoneSurrogates(const Native& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char32_t unit = char32_t(name[i]);
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        if (high && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000) {
            // A pair joins two ten-bit halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t(name[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
    }
    return out;
}
#endif

} // namespace

std::filesystem::path PathFromUtf8(const std::string& text)
{
    // The char8_t string makes the library read the bytes as UTF-8; on Windows a plain string
    // would be read in the system's code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathText(const std::filesystem::path& path)
{
#ifdef _WIN32
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::system_error&) {
        // A name that is not valid UTF-16 has no exact UTF-8 form.
        return replacingLoneSurrogates(path.native());
    }
#else
    return path.native(); // the bytes as the system gave them
#endif
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Where `b` does not exist (a new output, the usual case) one look is enough.
    std::error_code error;
    if (!std::filesystem::exists(b, error))
        return false;
    // A lookup that fails counts as not the same file.
    const bool same = std::filesystem::equivalent(a, b, error);
    return !error && same;
}

bool PathBefore(const std::filesystem::path& a, const std::filesystem::path& b)
{
    using Char = std::filesystem::path::value_type;
    const auto rank = [](Char c) -> long {
        const bool separator = c == Char('/') || c == std::filesystem::path::preferred_separator;
        // Unsigned, so that bytes from 0x80 up sort after ASCII and not before the separator. With
        // the separator at -1, "a/b" comes before "a-b", though '-' is the smaller character.
        return separator ? -1 : long(std::make_unsigned_t<Char>(c));
    };
    const auto& x = a.native();
    const auto& y = b.native();
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i)
        if (x[i] != y[i])
            return rank(x[i]) < rank(y[i]);
    // Equal paths give false, as std::sort needs of an ordering.
    return x.size() < y.size();
}
