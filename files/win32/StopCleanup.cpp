#include "StopCleanup.h"

namespace file_system {

// Ctrl+C and a closed console end a Windows program from a thread of the
// system's own, while the main thread may be creating or moving the very
// files a cleanup would remove: each file's own destructor, on a normal end,
// is what removes it here.
void RemoveTemporariesOnStop() {}

std::thread StartWithoutStops(std::function<void()> body)
{
    return std::thread(std::move(body));
}

} // namespace file_system
