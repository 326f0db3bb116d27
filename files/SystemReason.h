#pragma once

#include <string>

// The system's own words for why its last call on this thread failed (errno
// on POSIX, GetLastError on Windows), in UTF-8; empty when no call failed.
// Taken right where a failure is reported, before anything else calls the system.
[[nodiscard]] std::string SystemReason();
