/*
 * Turns the current errno into text, or an empty string for 0.
 */
#include "SystemReason.h"

#include <cerrno>
#include <system_error>

std::string SystemReason()
{
    const int code = errno;
    return code == 0 ? std::string() : std::generic_category().message(code);
}
