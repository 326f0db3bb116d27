#include "Descriptors.h"

#include <limits>
#include <windows.h>

namespace file_system {

std::size_t OpenFilesAllowed()
{
    // Handles are limited only by memory (some sixteen million per process).
    return std::numeric_limits<std::size_t>::max();
}

bool DescriptorsRanOut()
{
    const DWORD error = ::GetLastError();
    return error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NO_SYSTEM_RESOURCES;
}

void ReserveDescriptors(std::size_t /*count*/)
{
    // The handle table grows without stalling the other threads.
}

} // namespace file_system
