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

// Keeps those signals off the calling thread, a helper of the saving one,
// so that their handler never runs beside it. Nothing on Windows.
void HoldStopSignalsOnThisThread();

} // namespace file_system
