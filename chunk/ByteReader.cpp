/*
 * Reports a failed read: offset_ has not moved yet, so the error names where the field starts.
 */
#include "ByteReader.h"

#include <string>

void ByteReader::Truncated(std::size_t count, std::string_view field) const
{
    throw Error::At(ErrorKind::Chunk, offset_, "truncated: " + std::string(field) + " needs " +
                                  std::to_string(count) + " bytes, " + std::to_string(Left()) +
                                  " left");
}
