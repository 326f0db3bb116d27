#pragma once

#include <functional>
#include <thread>

namespace file_system {

// From now on a stop by SIGINT, SIGTERM, SIGHUP or SIGQUIT first removes the
// temporary files of this process that have a name, then ends it as the
// signal would have (a signal the process ignores stays ignored). The list of
// names changes on the thread that saves, and a name is freed only after it
// is off the list: sound while no other thread runs the handler meanwhile,
// as in the command line, whose other threads hold the stop signals off
// (StartWithoutStops) and make only unnamed temporaries, never listed. Nothing on Windows.
void RemoveTemporariesOnStop();

// A thread running `body` with the stop signals held off from its first
// instruction (nothing on Windows): the program's helper threads start so,
// so that the cleanup above always runs on the thread that lists and frees
// the names. Throws std::system_error when no thread can be started.
[[nodiscard]] std::thread StartWithoutStops(std::function<void()> body);

} // namespace file_system
