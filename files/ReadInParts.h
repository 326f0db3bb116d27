#pragma once

#include "ByteBuffer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace file_system {
class Input;
}

// From this size on, ReadWholeFile reads a file in ReadParts parts at once
// (docs/performance.md).
inline constexpr std::uint64_t ReadInPartsFrom = std::uint64_t{8} << 20;
inline constexpr std::size_t ReadParts = 4;
// What a reader takes at a time: a huge page (HugePageMemory.h).
inline constexpr std::size_t ReadBlock = std::size_t{2} << 20;

// What ReadAll reads (every byte to the end, whatever `sizeHint` said), the
// first `sizeHint` bytes read in blocks by `parts` readers at once, each on
// a thread of its own (the caller's among them): the fresh memory a large
// file is read into is zeroed by the system and filled on several
// processors instead of one. A block that ends early ends the file there.
// False on a read error, with the system's reason for it on this thread;
// throws std::bad_alloc when memory runs out.
[[nodiscard]] bool ReadInParts(file_system::Input& file, std::uint64_t sizeHint, ByteBuffer& bytes,
                               std::size_t parts, std::size_t block = ReadBlock);

// The same read, begun on `parts` threads of its own, so that its caller can
// use the start of the file while the rest comes in: blocks are taken in
// the file's order, and Wait tells how much of the start is in. `bytes`
// (sized at once, never moved until Finish) and `file` must outlive it;
// destroyed unfinished, it waits for the blocks being read and reads no more.
//
//   PartsRead read(*file, size, bytes, ReadParts);
//   std::size_t in = read.Wait(count);   // the first `in` bytes may be used
//   if (!read.Finish()) ...              // as ReadInParts returns
class PartsRead {
public:
    // Throws std::bad_alloc when memory runs out, before any thread starts.
    PartsRead(file_system::Input& file, std::uint64_t sizeHint, ByteBuffer& bytes, std::size_t parts,
              std::size_t block = ReadBlock);
    PartsRead(const PartsRead&) = delete;
    PartsRead& operator=(const PartsRead&) = delete;
    ~PartsRead();

    // The bytes the read was sized for, and the most Wait can give.
    [[nodiscard]] std::size_t Size() const noexcept { return size_; }

    // Waits until the first `count` bytes are in, reading a block on this
    // thread where no reader has taken it yet, and returns how many are in
    // from the start: at least `count`, fewer only where the file ended
    // early or a block failed to read (Finish tells which).
    [[nodiscard]] std::size_t Wait(std::size_t count);

    // Waits for every block and finishes as ReadInParts does: `bytes` cut to
    // where the file ended, or grown by what it grew by since it was sized.
    // False on a read error, the system's reason on this thread.
    [[nodiscard]] bool Finish();

private:
    void read();                                // a reader's loop
    void readBlock(std::size_t at);             // one block, its end told
    [[nodiscard]] std::size_t startOf(std::size_t at) const noexcept { return at * block_; }
    [[nodiscard]] std::size_t lengthOf(std::size_t at) const noexcept;

    file_system::Input& file_;
    ByteBuffer& bytes_;
    std::size_t size_;
    std::size_t block_;
    std::size_t blocks_;
    std::vector<std::ptrdiff_t> got_; // each block's count read, -1 on an error

    std::mutex guard_;
    std::condition_variable changed_;
    std::size_t next_ = 0;            // the first block no one has taken
    std::vector<bool> done_;          // the blocks read (or failed)
    std::size_t in_ = 0;              // the bytes in from the start
    std::size_t doneFromStart_ = 0;   // the blocks done from the start
    bool ended_ = false;              // the start ends at a short or failed block
    bool stop_ = false;               // destroyed unfinished: no more blocks taken
    std::vector<std::thread> readers_;
};
