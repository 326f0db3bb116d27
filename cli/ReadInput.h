#pragma once

#include "ByteBuffer.h"
#include "Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

// The whole file `path`, read as the window reads it. Throws Error (kind
// File) when it cannot be read, kind Memory when it is too large.
[[nodiscard]] ByteBuffer ReadInput(const std::filesystem::path& path);
// The same; `sized` is told the file's size before it is read (and may throw).
[[nodiscard]] ByteBuffer ReadInput(const std::filesystem::path& path, const std::function<void(std::uint64_t)>& sized);

// What `read` (a read of `path` by file access) gives, its Error told under
// `path` as ReadInput tells its own.
template <class Read>
auto ReadOf(const std::filesystem::path& path, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (Error& error) {
        error.InFile(path);
        throw;
    }
}

// The bytes of `path` that say what it is (ClassifyChunk's input): its first
// four, or, after a first line starting with '#' (read past, however long,
// and not kept), '#', '\n' and the four after that line. Throws Error (kind
// File) with the system's reason when it cannot be opened or read;
// NoDescriptorsLeft when it could not be opened for want of descriptors.
[[nodiscard]] std::vector<std::uint8_t> ReadSignature(const std::filesystem::path& path);
