#pragma once

// The names of this process's temporary files, where a stop signal's handler
// finds them (StopCleanup.cpp). The table is fixed in size and holds
// pointers only, so that the handler reads it without allocating or locking.

namespace file_system {

// Lists `name`, which must stay as it is until forgotten; a slot number, or
// -1 when the table is full (the file is then left to the next run's cleanup).
[[nodiscard]] int RememberTemporary(const char* name);

// Takes slot `slot` off the table (-1 is ignored), before its name changes or goes.
void ForgetTemporary(int slot);

} // namespace file_system
