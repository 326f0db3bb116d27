#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Where ReadAll takes its bytes from: a file descriptor in the program, a
// scripted source in tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`: the count read, 0 at the end, -1 on error.
    virtual std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) = 0;
};

// Every byte of `source` to its end, whatever `sizeHint` says (a file may
// shrink or grow between its size and its read; /proc files report 0).
// Returns false on a read error. Throws std::bad_alloc when memory runs out.
[[nodiscard]] bool ReadAll(ByteSource& source, std::uint64_t sizeHint,
                           std::vector<std::uint8_t>& bytes);

// The whole content of the regular file `path`. Anything else (missing, a
// folder, a FIFO or device, no permission, a read error) throws Exception
// "Cannot open file <path>"; a file too large for memory throws Exception
// "Not enough memory to open file <path> (<size> bytes)". Never blocks on a FIFO.
[[nodiscard]] std::vector<std::uint8_t> ReadWholeFile(const QString& path);

// Test seam: runs after ReadWholeFile has taken the file's size and before it
// reads the bytes, so that a test can make the file shrink or grow there.
void SetBeforeReadHookForTesting(std::function<void(const QString& path)> hook);
