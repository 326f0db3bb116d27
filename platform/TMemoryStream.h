#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// An in-memory byte stream that can save itself to a file.
class TMemoryStream {
public:
    // Appends `count` bytes from `buffer`.
    void Write(const void* buffer, std::size_t count);

    // Creates or replaces `fileName` with exactly the stream's bytes; see
    // SaveBytesToFile for how a failure leaves the old file untouched.
    void SaveToFile(const QString& fileName) const;

    [[nodiscard]] std::size_t Size() const noexcept { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};
