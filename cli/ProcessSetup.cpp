#include "ProcessSetup.h"

#include "Descriptors.h"
#include "SaveOutput.h"
#include "StopCleanup.h"

#ifndef _WIN32
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

#ifndef _WIN32
void raiseOpenFilesLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    const rlim_t soft = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    // An unlimited hard limit is more than the kernel takes (nr_open): a
    // million, the usual nr_open, then as it was.
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 && limit.rlim_max == RLIM_INFINITY) {
        limit.rlim_cur = std::max<rlim_t>(soft, 1 << 20);
        (void)::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
#endif

} // namespace

void PrepareProcess()
{
#ifndef _WIN32
    raiseOpenFilesLimit();
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Before any thread starts: what a folder run holds open at most, a
    // batch's temporaries and as many written ahead, with the files being
    // read, the folders being listed and the flushes' own besides.
    file_system::ReserveDescriptors(2 * BatchFiles + 64);
    file_system::RemoveTemporariesOnStop();
}
