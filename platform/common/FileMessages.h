/*
 * Builds the exceptions for failed file calls and returns them unthrown, so the caller writes the
 * throw itself and the compiler sees where its path ends.
 */
#pragma once

// The messages of the file calls, one wording for every platform.
#include "Exception.h"

#include <cstdint>
#include <string>

[[nodiscard]] inline Exception CannotCreateFile(const std::string& path)
{
    return Exception("Cannot create file " + path);
}

[[nodiscard]] inline Exception StreamWriteError()
{
    return Exception("Stream write error");
}

[[nodiscard]] inline Exception CannotOpenFile(const std::string& path)
{
    return Exception("Cannot open file " + path);
}

// `size` is the byte count that could not be held, printed in decimal.
[[nodiscard]] inline Exception FileTooLarge(const std::string& path, std::uint64_t size)
{
    return Exception("Not enough memory to open file " + path + " (" + std::to_string(size) + " bytes)");
}
