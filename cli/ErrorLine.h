#pragma once

#include "Error.h"

#include <filesystem>
#include <string>

// What "tarnwick-cli: FILE: reason" says for an error met while working on
// `file`. An error that names its own file (a file operation's) is told
// under that name, with the system's reason when there is one, so that the
// name is not repeated; any other under `file`, with its message and reason.
// The offset comes first where there is one ("offset 0x0000000A: ...").
// `hint` (StructureHint's, where the window's scan can help) is added
// to errors of a chunk's structure.
struct ErrorLine {
    std::filesystem::path file;
    std::string reason;
};

[[nodiscard]] ErrorLine ErrorLineFor(const Error& error, const std::filesystem::path& file,
                                     const std::string& hint = {});
