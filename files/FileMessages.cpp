#include "FileMessages.h"

#include "SystemReason.h"

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// The error about `path` (UTF-8), with the reason the system gave. A name
// with a NUL inside is told up to the NUL, as every box and C string shows it.
Error fileError(ErrorKind kind, std::string message, std::string reason, std::string_view path)
{
    message.resize(std::char_traits<char>::length(message.c_str()));
    Error error(kind, std::move(message), std::move(reason));
    try {
        error.InFile(std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size())));
    } catch (const std::exception&) {
        // A name that is no UTF-8 (Windows converts it): the message still names it.
    }
    return error;
}

} // namespace

Error CannotCreateFile(const std::string& path)
{
    std::string reason = SystemReason();
    return fileError(ErrorKind::File, "Cannot create file " + path, std::move(reason), path);
}

Error StreamWriteError()
{
    std::string reason = SystemReason();
    return Error(ErrorKind::File, "Stream write error", std::move(reason));
}

Error StreamWriteErrorIn(const std::string& path)
{
    std::string reason = SystemReason();
    return fileError(ErrorKind::File, "Stream write error in file " + path, std::move(reason), path);
}

Error CannotOpenFile(const std::string& path)
{
    std::string reason = SystemReason();
    return fileError(ErrorKind::File, "Cannot open file " + path, std::move(reason), path);
}

Error FileTooLarge(const std::string& path, std::uint64_t size)
{
    return fileError(ErrorKind::Memory,
                     "Not enough memory to open file " + path + " (" + std::to_string(size) + " bytes)", {},
                     path);
}

Error FileChangedWhileRead(const std::string& path)
{
    return fileError(ErrorKind::File, "File " + path + " changed while it was read", {}, path);
}
