#include "Descriptors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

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

void ReserveDescriptors(std::size_t count)
{
    const std::size_t allowed = OpenFilesAllowed();
    if (count == 0 || allowed == 0)
        return;
    // A copy of any open descriptor at the highest number wanted makes the
    // kernel size the table for it; F_DUPFD takes the first free number from
    // there, so nothing open is touched, and closing the copy keeps the table.
    const int highest = int(std::min({count, allowed, std::size_t(1) << 20}) - 1);
    for (const int open : {2, 1, 0}) {
        const int copy = ::fcntl(open, F_DUPFD_CLOEXEC, highest);
        if (copy >= 0) {
            ::close(copy);
            return;
        }
        if (errno != EBADF)
            return; // past the limit, or out of memory: left to grow as it goes
    }
}

} // namespace file_system
