#pragma once

#include <string>
#include <string_view>

// UTF-8 <-> code points. A malformed byte decodes as U+FFFD, so that no input
// is lost silently and nothing reads past the end.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);
[[nodiscard]] std::string EncodeUtf8(std::u32string_view text);

// The lower-case form of a capital letter of the Latin, Greek and Cyrillic
// alphabets; every other code point as it is.
[[nodiscard]] char32_t LowerCaseLetter(char32_t c);
