/*
 * Clears O_NONBLOCK alone, reading the flags first to keep the others.
 */
#include "NonBlocking.h"

#include <fcntl.h>

bool ClearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}
