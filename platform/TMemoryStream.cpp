/*
 * Gathers written blocks in one growing buffer, in call order, and saves the whole of it at once.
 */
#include "TMemoryStream.h"

#include "SaveToFile.h"

void TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    const auto* first = static_cast<const std::uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), first, first + count);
}

void TMemoryStream::SaveToFile(const QString& fileName) const
{
    SaveBytesToFile(fileName, bytes_);
}
