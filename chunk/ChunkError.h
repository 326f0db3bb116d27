#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// Why a chunk cannot be read or converted, and where: `offset` is the input
// offset of the field that is wrong or cut short.
class ChunkError : public std::runtime_error {
public:
    ChunkError(std::size_t offset, const std::string& reason)
        : std::runtime_error(reason), offset_(offset), reason_(reason)
    {
    }

    [[nodiscard]] std::size_t Offset() const noexcept { return offset_; }
    [[nodiscard]] const std::string& Reason() const noexcept { return reason_; }

private:
    std::size_t offset_;
    std::string reason_;
};
