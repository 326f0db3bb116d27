#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A name found below a folder argument.
struct Found {
    enum class What {
        File,             // anything but a folder: looked at once the walk is done
        LinkToFolder,     // a symbolic link to a folder: listed, not followed
        UnreadableFolder, // a folder whose entries could not be listed
    };
    std::filesystem::path path;
    What what = What::File;
    std::string reason; // why an unreadable folder could not be read
};

// Every name below `folder`, in no particular order: a folder that cannot be
// read is kept as found, and the walk goes on with the others. `skipped`, a
// folder inside it (the output folder), is not walked. A tree of many
// folders (a package tree) is listed on several threads.
[[nodiscard]] std::vector<Found> WalkFolder(const std::filesystem::path& folder,
                                            const std::optional<std::filesystem::path>& skipped);

// The threads that list a tree's folders or read its files' signatures,
// before anything is converted or flushed, for `count` of them.
[[nodiscard]] std::size_t ListersFor(std::size_t count);
