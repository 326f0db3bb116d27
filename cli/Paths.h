#pragma once

#include <filesystem>
#include <string>

// The command line keeps paths as paths; text is UTF-8 everywhere, and these
// convert only where an argument is parsed or a name is printed or handed to
// the file access.
[[nodiscard]] std::filesystem::path PathFromUtf8(const std::string& text);
[[nodiscard]] std::string PathText(const std::filesystem::path& path);

// True when both name the same existing file (by identity, not by spelling:
// links, "./" and case-insensitive names included).
[[nodiscard]] bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The order of std::filesystem::path's `<` (name by name) for paths below
// one folder as a walk of it makes them (no separator doubled), without
// taking them apart: a separator sorts before every other character.
[[nodiscard]] bool PathBefore(const std::filesystem::path& a, const std::filesystem::path& b);
