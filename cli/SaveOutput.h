#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes one converted file with the safe save (temporary file beside it,
// checked writes, flushed, then put in place), creating its folder first.
// The one place the command line saves, so that how it saves can change in
// one place. Throws Exception.
void SaveOutput(const std::string& path, std::span<const std::uint8_t> bytes);
