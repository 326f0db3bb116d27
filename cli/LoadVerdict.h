#pragma once

#include "Layout.h"

#include <string>
#include <vector>

// Whether stock Lua of the chunk's version, built for this machine (`host`,
// HostLayout), loads a chunk laid out as `chunk`, naming each header field
// that its loader refuses: "stock Lua 5.1 here refuses it: big-endian (here
// little), size_t 4 (here 8), numbers 4 bytes (here 8); tarnwick-cli convert
// makes it loadable". Lua 5.0's loader swaps the byte order itself.
[[nodiscard]] std::string LoadVerdict(const Layout& chunk, const Layout& host);

// The header fields of `chunk` that stock Lua's loader refuses, as the
// verdict names them ("big-endian (here little)"); empty when it loads it.
[[nodiscard]] std::vector<std::string> LoadRefusals(const Layout& chunk, const Layout& host);
