#pragma once

#include "ByteBuffer.h"

#include <cstddef>
#include <cstdint>

// Where ReadAll takes its bytes from: an open file in the program, a scripted
// source in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`: the count read, 0 at the end, -1 on error.
    virtual std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) = 0;
};

// Every byte of `source` to its end, whatever `sizeHint` says (a file may
// shrink or grow between its size and its read; /proc files report 0).
// Returns false on a read error. Throws std::bad_alloc when memory runs out.
// The reported size is allocated at once, and nothing is zero-filled first.
[[nodiscard]] bool ReadAll(ByteSource& source, std::uint64_t sizeHint, ByteBuffer& bytes);
