#pragma once

#include "FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace file_system {

// Every byte to `file`, in calls of at most MaxWrite; false when a call
// fails or makes no progress.
[[nodiscard]] inline bool WriteAll(Output& file, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const std::ptrdiff_t wrote = file.Write(bytes.first(std::min(bytes.size(), MaxWrite)));
        if (wrote <= 0)
            return false;
        bytes = bytes.subspan(std::size_t(wrote));
    }
    return true;
}

} // namespace file_system
