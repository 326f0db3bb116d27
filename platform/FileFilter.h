#pragma once

#include <string>
#include <string_view>
#include <vector>

// One entry of a dialog's filter: "lua files" and "*.lub".
struct FileFilterEntry {
    std::string Description;
    std::string Patterns; // ";"-separated, as written in the filter
};

// "description|patterns|description|patterns..." -> its entries; a trailing
// description without patterns is dropped.
[[nodiscard]] std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter);
