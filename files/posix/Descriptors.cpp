/*
 * Tells how many descriptors the process may hold, by its soft limit, and whether a call just
 * failed for want of one.
 */
#include "Descriptors.h"

#include <cerrno>
#include <limits>
#include <sys/resource.h>

namespace file_system {

std::size_t OpenFilesAllowed()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > std::numeric_limits<std::size_t>::max())
        return std::numeric_limits<std::size_t>::max();
    return std::size_t(limit.rlim_cur);
}

bool DescriptorsRanOut()
{
    // EMFILE is the process's own limit, ENFILE the whole system's; ask before another call
    // changes errno.
    return errno == EMFILE || errno == ENFILE;
}

} // namespace file_system
