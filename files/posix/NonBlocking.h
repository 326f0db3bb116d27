#pragma once

// Files are opened with O_NONBLOCK so that a pipe with no peer cannot hang
// the open; this makes reads and writes block again. False when it fails,
// which both reading and saving treat as a failure to open the file.
[[nodiscard]] bool ClearNonBlocking(int fd);
