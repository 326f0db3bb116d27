/*
 * Splits a filter string at its bars and pairs the parts as description and pattern.
 */
#include "FileFilter.h"

#include <cstddef>

std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter)
{
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t bar = filter.find('|');
        parts.push_back(filter.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        filter.remove_prefix(bar + 1);
    }
    std::vector<FileFilterEntry> entries;
    // "A|*.a|B" yields one entry, as B has no pattern; an empty filter yields none.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        entries.push_back({std::string(parts[i]), std::string(parts[i + 1])});
    return entries;
}
