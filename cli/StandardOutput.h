#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Everything the program writes to standard output goes through here (the
// text of info, plan, --help and --version; the converted bytes of -o -),
// so that a write that fails is told, as coreutils does.

// Text on standard output. The first failure is remembered with the
// system's reason, for CloseStandardOutput.
void PrintOut(std::string_view text);

// The converted bytes of one file, in binary mode, flushed at once. Throws
// Error "write error" with the system's reason when they cannot all be
// written; that failure is then the caller's to tell.
void WriteOutBytes(std::span<const std::uint8_t> bytes);

// Flushes and closes standard output at the end of the run. When a write
// failed, prints "tarnwick-cli: write error: REASON" on standard error and
// returns 1 (or `status` where that is already an error); else `status`.
[[nodiscard]] int CloseStandardOutput(int status);
