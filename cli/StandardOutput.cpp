#include "StandardOutput.h"

#include "Console.h"
#include "Error.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace {

// The reason of the first write that failed and was not told yet.
std::optional<std::string> failure;
bool written = false;

// errno's words; a stream that failed without saying why is an I/O error.
std::string reasonOfErrno()
{
    return std::generic_category().message(errno != 0 ? errno : EIO);
}

} // namespace

void PrintOut(std::string_view text)
{
    written = true;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && !failure)
        failure = reasonOfErrno();
}

void WriteOutBytes(std::span<const std::uint8_t> bytes)
{
    written = true;
    SetStandardOutputBinary();
    errno = 0;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (whole && std::fflush(stdout) == 0)
        return;
    const std::string reason = reasonOfErrno();
    std::clearerr(stdout); // told with the file that failed, not again at the end
    throw Error(ErrorKind::File, "write error", reason);
}

int CloseStandardOutput(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed && !failure)
        failure = reasonOfErrno();
    if (std::ferror(stdout) && !failure)
        failure = reasonOfErrno();
    errno = 0;
    // Closing a standard output that was never open fails harmlessly (EBADF)
    // when nothing was written to it.
    if (std::fclose(stdout) != 0 && !failure && (written || errno != EBADF))
        failure = reasonOfErrno();
    if (!failure)
        return status;
    std::fprintf(stderr, "tarnwick-cli: write error: %s\n", failure->c_str());
    std::fflush(stderr);
    return status != 0 ? status : 1;
}
