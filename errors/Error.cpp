/*
 * Composes an error's text through one helper, shared by what() and Describe(), while the offset
 * and the file are attached after construction.
 */
#include "Error.h"

#include <utility>

namespace {

std::string describe(const std::string& message, const std::string& reason)
{
    return reason.empty() ? message : message + ": " + reason;
}

} // namespace

// The base is initialised first, so describe reads both strings before they are moved from.
Error::Error(ErrorKind kind, std::string message, std::string reason)
    : std::runtime_error(describe(message, reason)), kind_(kind), message_(std::move(message)),
      reason_(std::move(reason))
{
}

Error Error::At(ErrorKind kind, std::size_t offset, std::string message)
{
    Error error(kind, std::move(message));
    error.offset_ = offset;
    return error;
}

Error& Error::InFile(const std::filesystem::path& file)
{
    if (!file_)
        file_ = file;
    return *this;
}

std::string Error::Describe() const
{
    return describe(message_, reason_);
}
