#pragma once

#include <string>
#include <string_view>

// `text` as it may reach a terminal or a line-based file: control bytes (C0,
// DEL, and C1 written in UTF-8), and bytes that are not UTF-8 are shown
// escaped, as \n, \r, \t or \xHH (ESC is \x1b); everything else, Unicode
// included, stays as it is. A backslash is left alone, so that Windows paths
// read as they are, and the result shown again is unchanged.
[[nodiscard]] std::string ShownText(std::string_view text);
