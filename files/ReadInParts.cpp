#include "ReadInParts.h"

#include "FileSystem.h"
#include "StopCleanup.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr std::size_t ReadChunk = std::size_t{64} << 20;

// Reads `size` bytes at `offset` into `into`; the count read, short at the
// end of the file, -1 on an error.
std::ptrdiff_t readPart(file_system::Input& file, std::uint64_t offset, std::uint8_t* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::ptrdiff_t got = file.ReadAt(offset + done, into + done, std::min(size - done, ReadChunk));
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return std::ptrdiff_t(done);
}

} // namespace

bool ReadInParts(file_system::Input& file, std::uint64_t sizeHint, ByteBuffer& bytes, std::size_t parts,
                 std::size_t block)
{
    // The caller is one of the readers: it takes blocks as Finish waits.
    PartsRead read(file, sizeHint, bytes, parts > 1 ? parts - 1 : 0, block);
    return read.Finish();
}

PartsRead::PartsRead(file_system::Input& file, std::uint64_t sizeHint, ByteBuffer& bytes, std::size_t parts,
                     std::size_t block)
    : file_(file), bytes_(bytes), block_(std::max<std::size_t>(block, 1))
{
    bytes.clear();
    size_ = sizeHint < bytes.max_size() - 1 ? std::size_t(sizeHint) : bytes.max_size() - 1;
    bytes.reserve(std::min(BufferRoom(bytes, size_ + 1), bytes.max_size()));
    bytes.resize(size_ + 1); // one byte more: a file grown since shows at once
    blocks_ = (size_ + block_ - 1) / block_;
    got_.assign(blocks_, 0);
    done_.assign(blocks_, false);
    readers_.reserve(std::min(parts, blocks_));
    for (std::size_t part = 0; part < std::min(parts, blocks_); ++part) {
        try {
            readers_.push_back(file_system::StartWithoutStops([this] { read(); }));
        } catch (const std::system_error&) {
            break; // no more threads to be had: the ones running, Wait and Finish read the rest
        }
    }
}

PartsRead::~PartsRead()
{
    {
        const std::lock_guard<std::mutex> lock(guard_);
        stop_ = true;
    }
    for (std::thread& reader : readers_)
        reader.join();
}

std::size_t PartsRead::lengthOf(std::size_t at) const noexcept
{
    return std::min(block_, size_ - startOf(at));
}

// Blocks taken in turn by whichever reader is free, so that one held up
// (the machine is busy) delays the end by one block, not by a part.
void PartsRead::read()
{
    for (;;) {
        std::unique_lock<std::mutex> lock(guard_);
        if (stop_ || next_ >= blocks_)
            return;
        const std::size_t at = next_++;
        lock.unlock();
        readBlock(at);
    }
}

void PartsRead::readBlock(std::size_t at)
{
    const std::ptrdiff_t got = readPart(file_, startOf(at), bytes_.data() + startOf(at), lengthOf(at));
    {
        const std::lock_guard<std::mutex> lock(guard_);
        got_[at] = got;
        done_[at] = true;
        // The start grows by each block in order; one short or failed ends it.
        while (!ended_ && doneFromStart_ < blocks_ && done_[doneFromStart_]) {
            const std::size_t k = doneFromStart_++;
            if (got_[k] >= 0)
                in_ = startOf(k) + std::size_t(got_[k]);
            ended_ = got_[k] != std::ptrdiff_t(lengthOf(k));
        }
    }
    changed_.notify_all();
}

std::size_t PartsRead::Wait(std::size_t count)
{
    count = std::min(count, size_);
    std::unique_lock<std::mutex> lock(guard_);
    for (;;) {
        if (in_ >= count)
            return in_;
        if (ended_) // at a short or failed block
            return in_;
        if (next_ <= doneFromStart_ && next_ < blocks_) {
            // The block wanted next is no reader's yet: read here.
            const std::size_t at = next_++;
            lock.unlock();
            readBlock(at);
            lock.lock();
            continue;
        }
        changed_.wait(lock);
    }
}

bool PartsRead::Finish()
{
    read(); // the blocks no reader has taken, here
    for (std::thread& reader : readers_)
        reader.join();
    readers_.clear();

    std::size_t used = 0;
    for (std::size_t at = 0; at < blocks_; ++at) {
        if (got_[at] < 0) {
            // Read again here, so that the reason is this thread's.
            got_[at] = readPart(file_, startOf(at), bytes_.data() + startOf(at), lengthOf(at));
            if (got_[at] < 0)
                return false;
        }
        used = startOf(at) + std::size_t(got_[at]);
        if (std::size_t(got_[at]) < lengthOf(at)) {
            bytes_.resize(used); // the file ends here
            return true;
        }
    }
    // Whatever the file grew by since its size was taken.
    for (;;) {
        if (used == bytes_.size())
            bytes_.resize(bytes_.size() + std::max<std::size_t>(bytes_.size(), std::size_t{1} << 20));
        const std::ptrdiff_t more =
            file_.ReadAt(used, bytes_.data() + used, std::min(bytes_.size() - used, ReadChunk));
        if (more < 0)
            return false;
        if (more == 0)
            break;
        used += std::size_t(more);
    }
    bytes_.resize(used);
    return true;
}
