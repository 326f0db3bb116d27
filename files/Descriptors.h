#pragma once

// How many files the process may hold open, and whether a call failed for
// want of one more: a batch that holds its files open is sized from the one
// and committed early on the other.
#include "Error.h"

#include <cstddef>

namespace file_system {

// The files this process may have open at once (the soft limit on POSIX).
[[nodiscard]] std::size_t OpenFilesAllowed();

// Whether the last failed call on this thread failed because the process or
// the system had no file descriptor (handle) left: EMFILE or ENFILE.
[[nodiscard]] bool DescriptorsRanOut();

// Grows the process's table of descriptors to hold `count` at once (within
// OpenFilesAllowed), to be called while the process has a single thread.
// Linux grows the table as descriptors are taken, and once other threads run
// each growth waits for all of them to pass a quiescent point: a wait of
// tens of milliseconds in a virtual machine, which stalls every thread that
// opens a file meanwhile. Grown up front, it costs nothing. A hint: where it
// cannot be done nothing changes (and nothing on Windows, whose handle table
// has no such wait).
void ReserveDescriptors(std::size_t count);

} // namespace file_system

// A file that could not be opened or created because the descriptors ran
// out: a caller holding files open may close some and try once more.
class NoDescriptorsLeft : public Error {
public:
    explicit NoDescriptorsLeft(const Error& error) : Error(error) {}
};
