/*
 * Views the caller's bytes through a span and saves them straight from there.
 */
#include "TMemoryStream.h"

#include "SaveToFile.h"

void TMemoryStream::SetPointer(const void* buffer, std::size_t count)
{
    bytes_ = {static_cast<const std::uint8_t*>(buffer), count};
}

void TMemoryStream::SaveToFile(const std::string& fileName) const
{
    SaveBytesToFile(fileName, bytes_);
}
