#pragma once

#include "Error.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace file_system {
class Temporary;
}

// Saves one large file as the batched save does (a good file is never
// replaced by a partial one, and only this file is flushed), but takes its
// bytes a piece at a time while they are made: each piece filled is written
// to the temporary file by a thread of its own while the next is filled, and
// its writeback is started at once; another thread flushes what is written
// so far as it grows, so that the flush at the end waits only for the last
// pieces. No room for the whole file is taken.
//
//   std::unique_ptr<StreamedSave> save = StreamedSave::Begin(path);
//   std::span<std::uint8_t> room = save->Next({});      // fill it, then
//   room = save->Next(room.first(filled));              // ... and at the end
//   save->Last(room.first(filled));
//   save->Written();
//   save->Commit();
//
// Destroyed before Commit has put the file in place, it removes its
// temporary file and the target keeps its old bytes. A failed write is told
// by Written, not before: the pieces after it are taken and dropped, so that
// whoever makes them can finish and tell its own failure first.
class StreamedSave {
public:
    // The bytes of a piece, and how many (docs/performance.md): small
    // enough that the writer starts soon and the last flush waits for
    // little, enough of them that the writer is seldom waited for.
    static constexpr std::size_t PieceBytes = std::size_t{1} << 20;
    static constexpr std::size_t Pieces = 4;

    // The save of `path` (UTF-8) begun: its temporary file made. Null where it
    // is no file to replace (a folder, a device or a pipe, refused), the
    // temporary cannot be made or no thread started: the whole-file save
    // tells why.
    [[nodiscard]] static std::unique_ptr<StreamedSave> Begin(const std::string& path,
                                                             std::size_t pieceBytes = PieceBytes,
                                                             std::size_t pieces = Pieces);

    StreamedSave(std::string path, std::unique_ptr<file_system::Temporary> file, std::size_t pieceBytes,
                 std::size_t pieces);
    StreamedSave(const StreamedSave&) = delete;
    StreamedSave& operator=(const StreamedSave&) = delete;
    ~StreamedSave();

    // Hands `filled` (the start of the room given last; empty at first) to
    // be written, and gives the room for the next piece, waiting for the
    // writer to be done with one where it must.
    [[nodiscard]] std::span<std::uint8_t> Next(std::span<const std::uint8_t> filled);

    // Hands the last bytes to be written; no room is given back.
    void Last(std::span<const std::uint8_t> filled);

    // Waits until every piece handed is written. Throws Error "Stream write
    // error in file <path>" with the reason the first failed write got.
    void Written();

    // Flushes the file and puts it in its target's place, the folder's new
    // entry on disk too. Throws Error "Stream write error in file <path>" or
    // "Cannot create file <path>"; the target keeps its old bytes.
    void Commit();

private:
    struct Piece {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t filled = 0;
    };

    void hand(std::span<const std::uint8_t> filled);
    void write();
    void flushSoFar();

    std::string path_;
    std::unique_ptr<file_system::Temporary> file_;
    std::size_t pieceBytes_;
    std::vector<Piece> pieces_;
    std::optional<std::size_t> filling_; // the piece whose room was given last

    std::mutex guard_;
    std::condition_variable changed_;
    std::deque<std::size_t> toWrite_; // pieces filled, in order
    std::vector<std::size_t> free_;   // pieces that may be filled
    bool writing_ = false;            // the writer holds a piece
    bool stop_ = false;
    std::optional<Error> failed_;     // the first write or flush that failed
    std::uint64_t written_ = 0;       // bytes written so far
    std::uint64_t flushed_ = 0;       // of those, on disk
    bool flushing_ = false;           // a flush of what is written so far is on
    bool allWritten_ = false;         // no flush is begun any more: the last is Commit's
    std::thread writer_;
    std::thread flusher_;             // none where it could not be started
};
