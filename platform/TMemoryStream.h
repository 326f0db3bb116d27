#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// An in-memory byte stream that can save itself to a file.
class TMemoryStream {
public:
    // Appends `count` bytes from `buffer`.
    void Write(const void* buffer, std::size_t count);

    // Makes the stream stand for `count` bytes at `buffer` without copying
    // them; they must outlive the stream or the next Write. For saving large
    // blocks without a second copy in memory.
    void SetPointer(const void* buffer, std::size_t count);

    // Creates or replaces `fileName` (UTF-8) with exactly the stream's bytes;
    // see SaveBytesToFile for how a failure leaves the old file untouched.
    void SaveToFile(const std::string& fileName) const;

    [[nodiscard]] std::size_t Size() const noexcept { return bytes().size(); }

private:
    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept;

    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> borrowed_;
    bool borrowing_ = false;
};
