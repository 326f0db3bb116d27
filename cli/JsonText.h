#pragma once

#include <string>
#include <string_view>

// `text` as a JSON string, quotes included. Valid UTF-8 is kept as it is;
// quotes, backslashes and control bytes are escaped; each byte that is not
// part of valid UTF-8 (a file name is any bytes on Linux) becomes \udcXX,
// U+DC00 plus the byte, as Python's "surrogateescape" reads names, so that
// os.fsencode() gives the name's bytes back.
[[nodiscard]] std::string JsonString(std::string_view text);
