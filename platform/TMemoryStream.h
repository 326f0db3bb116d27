#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// A byte stream over memory that can save itself to a file.
class TMemoryStream {
public:
    // Makes the stream stand for `count` bytes at `buffer` without copying
    // them; they must outlive the stream. For saving large blocks without a
    // second copy in memory.
    void SetPointer(const void* buffer, std::size_t count);

    // Creates or replaces `fileName` (UTF-8) with exactly the stream's bytes;
    // see SaveBytesToFile for how a failure leaves the old file untouched.
    void SaveToFile(const std::string& fileName) const;

    [[nodiscard]] std::size_t Size() const noexcept { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};
