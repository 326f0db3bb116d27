#pragma once

#include <filesystem>
#include <string>

// Paths are UTF-8 everywhere in the program; these convert at the edge of std::filesystem.
[[nodiscard]] std::filesystem::path PathFromUtf8(const std::string& text);
[[nodiscard]] std::string Utf8FromPath(const std::filesystem::path& path);

// True when both name the same existing file (by identity, not by spelling:
// links, "./" and case-insensitive names included).
[[nodiscard]] bool SameFile(const std::string& a, const std::string& b);
