#pragma once

namespace file_system {

// From now on a stop by SIGINT, SIGTERM, SIGHUP or SIGQUIT first removes the
// temporary files of this process that have a name, then ends it as the
// signal would have (a signal the process ignores stays ignored). For a
// program with one thread, which the command line is; nothing on Windows.
void RemoveTemporariesOnStop();

} // namespace file_system
