#pragma once

namespace file_system {

// From now on a stop by SIGINT, SIGTERM, SIGHUP or SIGQUIT first removes the
// temporary files of this process that have a name, then ends it as the
// signal would have (a signal the process ignores stays ignored). The list of
// names changes on the thread that saves, and a name is freed only after it
// is off the list: sound while no other thread runs the handler meanwhile,
// as in the command line, whose saving thread is the one it has whenever a
// temporary is created, put in place or dropped. Nothing on Windows.
void RemoveTemporariesOnStop();

} // namespace file_system
