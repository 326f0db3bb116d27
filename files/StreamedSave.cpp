// The streamed save, over the same file system as the others.
#include "StreamedSave.h"

#include "FileMessages.h"
#include "FileSystem.h"
#include "StopCleanup.h"
#include "WriteAll.h"

#include <algorithm>
#include <exception>
#include <system_error>

std::unique_ptr<StreamedSave> StreamedSave::Begin(const std::string& path, std::size_t pieceBytes,
                                                  std::size_t pieces)
{
    const std::unique_ptr<file_system::Target> target = file_system::FindTarget(path);
    if (target->What() != file_system::Target::Kind::Replace)
        return nullptr;
    std::unique_ptr<file_system::Temporary> file = target->CreateTemporary();
    if (!file)
        return nullptr;
    try {
        return std::make_unique<StreamedSave>(path, std::move(file), pieceBytes, pieces);
    } catch (const std::system_error&) {
        return nullptr; // no thread to be had: the whole-file save
    }
}

StreamedSave::StreamedSave(std::string path, std::unique_ptr<file_system::Temporary> file,
                           std::size_t pieceBytes, std::size_t pieces)
    : path_(std::move(path)), file_(std::move(file)), pieceBytes_(std::max<std::size_t>(pieceBytes, 64)),
      pieces_(std::max<std::size_t>(pieces, 2))
{
    // Not zeroed: each piece is filled before it is written.
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        pieces_[i].bytes = std::make_unique_for_overwrite<std::uint8_t[]>(pieceBytes_);
        free_.push_back(pieces_.size() - 1 - i);
    }
    writer_ = file_system::StartWithoutStops([this] { write(); });
    try {
        flusher_ = file_system::StartWithoutStops([this] { flushSoFar(); });
    } catch (const std::exception&) {
        // No thread (or no memory for one): the last flush waits for the whole file.
    }
}

StreamedSave::~StreamedSave()
{
    {
        const std::lock_guard<std::mutex> lock(guard_);
        stop_ = true;
    }
    changed_.notify_all();
    writer_.join();
    if (flusher_.joinable())
        flusher_.join();
    // The temporary file, unless put in place, removes itself.
}

void StreamedSave::hand(std::span<const std::uint8_t> filled)
{
    if (!filling_)
        return;
    std::unique_lock<std::mutex> lock(guard_);
    pieces_[*filling_].filled = filled.size();
    toWrite_.push_back(*filling_);
    filling_.reset();
    lock.unlock();
    changed_.notify_all();
}

std::span<std::uint8_t> StreamedSave::Next(std::span<const std::uint8_t> filled)
{
    hand(filled);
    std::unique_lock<std::mutex> lock(guard_);
    changed_.wait(lock, [&] { return !free_.empty(); });
    filling_ = free_.back();
    free_.pop_back();
    return {pieces_[*filling_].bytes.get(), pieceBytes_};
}

void StreamedSave::Last(std::span<const std::uint8_t> filled)
{
    hand(filled);
}

void StreamedSave::Written()
{
    std::unique_lock<std::mutex> lock(guard_);
    changed_.wait(lock, [&] { return toWrite_.empty() && !writing_; });
    // Commit's flush is the last: none may still use the file as it closes.
    allWritten_ = true;
    changed_.wait(lock, [&] { return !flushing_; });
    if (failed_)
        throw *failed_;
}

void StreamedSave::Commit()
{
    if (!file_->Flush())
        throw StreamWriteErrorIn(path_);
    switch (file_->Replace(true)) {
    case file_system::Temporary::Replaced::Done: return;
    case file_system::Temporary::Replaced::Refused: throw CannotCreateFile(path_);
    case file_system::Temporary::Replaced::Failed: throw StreamWriteErrorIn(path_);
    }
}

// The writer's thread: each piece written in turn, its writeback started.
void StreamedSave::write()
{
    std::uint64_t offset = 0;
    std::unique_lock<std::mutex> lock(guard_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !toWrite_.empty(); });
        if (stop_)
            return; // what is left is dropped with the file
        const std::size_t index = toWrite_.front();
        toWrite_.pop_front();
        writing_ = true;
        const bool dropped = failed_.has_value();
        lock.unlock();
        const std::span<const std::uint8_t> bytes(pieces_[index].bytes.get(), pieces_[index].filled);
        std::optional<Error> failure;
        if (!dropped) {
            if (file_system::WriteAll(*file_, bytes))
                file_->StartWriteback(offset, bytes.size());
            else // the reason taken here, on the thread that tried
                failure = StreamWriteErrorIn(path_);
            offset += bytes.size();
        }
        lock.lock();
        if (failure)
            failed_ = std::move(failure);
        else if (!dropped)
            written_ = offset;
        writing_ = false;
        free_.push_back(index);
        changed_.notify_all();
    }
}

// The flusher's thread: what is written so far put on disk, again each time
// more is, until all is written.
void StreamedSave::flushSoFar()
{
    std::unique_lock<std::mutex> lock(guard_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || allWritten_ || (!failed_ && written_ > flushed_); });
        if (stop_ || allWritten_)
            return;
        const std::uint64_t upTo = written_;
        flushing_ = true;
        lock.unlock();
        std::optional<Error> failure;
        if (!file_->FlushSoFar()) // the reason taken here, on the thread that tried
            failure = StreamWriteErrorIn(path_);
        lock.lock();
        if (failure && !failed_)
            failed_ = std::move(failure);
        flushed_ = upTo;
        flushing_ = false;
        changed_.notify_all();
    }
}
