#include "TMemoryStream.h"

#include "SaveToFile.h"

void TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (borrowing_) {
        owned_.assign(borrowed_.begin(), borrowed_.end());
        borrowing_ = false;
    }
    if (count == 0)
        return;
    const auto* first = static_cast<const std::uint8_t*>(buffer);
    owned_.insert(owned_.end(), first, first + count);
}

void TMemoryStream::SetPointer(const void* buffer, std::size_t count)
{
    owned_.clear();
    borrowed_ = {static_cast<const std::uint8_t*>(buffer), count};
    borrowing_ = true;
}

std::span<const std::uint8_t> TMemoryStream::bytes() const noexcept
{
    return borrowing_ ? borrowed_ : std::span<const std::uint8_t>(owned_);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const
{
    SaveBytesToFile(fileName, bytes());
}
