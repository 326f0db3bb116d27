#include "FolderWalk.h"

#include "Paths.h"
#include "StopCleanup.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Folders are handed out one at a time; helpers are started once this many
// wait, since a thread costs more than listing a few small folders.
constexpr std::size_t FoldersForHelpers = 16;

class Walk {
public:
    Walk(const fs::path& folder, const std::optional<fs::path>& skipped) : skipped_(skipped), pending_{folder} {}

    std::vector<Found> Run()
    {
        work(true);
        for (std::thread& helper : helpers_)
            helper.join();
        if (thrown_)
            std::rethrow_exception(thrown_);
        return std::move(found_);
    }

private:
    // Takes folders until none is left and none is being listed.
    void work(bool caller)
    {
        try {
            std::unique_lock<std::mutex> lock(guard_);
            for (;;) {
                changed_.wait(lock, [&] { return thrown_ || !pending_.empty() || busy_ == 0; });
                if (thrown_ || pending_.empty())
                    break;
                const fs::path folder = std::move(pending_.back());
                pending_.pop_back();
                ++busy_;
                lock.unlock();
                std::vector<Found> found;
                std::vector<fs::path> folders;
                list(folder, found, folders);
                lock.lock();
                --busy_;
                found_.insert(found_.end(), std::make_move_iterator(found.begin()),
                              std::make_move_iterator(found.end()));
                pending_.insert(pending_.end(), std::make_move_iterator(folders.begin()),
                                std::make_move_iterator(folders.end()));
                if (caller && helpers_.empty() && pending_.size() >= FoldersForHelpers)
                    startHelpers();
                changed_.notify_all();
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(guard_);
            if (!thrown_)
                thrown_ = std::current_exception();
            changed_.notify_all();
        }
    }

    // Called with the lock held; a helper that cannot be started is done without.
    void startHelpers()
    {
        const std::size_t threads = ListersFor(pending_.size());
        for (std::size_t t = 1; t < threads; ++t) {
            try {
                helpers_.push_back(file_system::StartWithoutStops([this] { work(false); }));
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void list(const fs::path& current, std::vector<Found>& found, std::vector<fs::path>& folders) const
    {
        std::error_code error;
        fs::directory_iterator entry(current, error), end;
        for (; !error && entry != end; entry.increment(error)) {
            // The types as the listing gave them where it did: a name too long
            // to examine still shows as a folder, and fails as one.
            std::error_code typeError;
            if (entry->is_symlink(typeError)) {
                const bool toFolder = entry->is_directory(typeError);
                found.push_back({entry->path(), toFolder ? Found::What::LinkToFolder : Found::What::File, {}});
            } else if (entry->is_directory(typeError)) {
                if (!skipped_ || !SameFile(entry->path(), *skipped_))
                    folders.push_back(entry->path());
            } else {
                found.push_back({entry->path(), Found::What::File, {}});
            }
        }
        if (error)
            found.push_back({current, Found::What::UnreadableFolder, error.message()});
    }

    const std::optional<fs::path>& skipped_;
    std::mutex guard_;
    std::condition_variable changed_; // a folder to take, or the walk is over
    std::vector<fs::path> pending_;
    std::size_t busy_ = 0; // folders being listed
    std::vector<Found> found_;
    std::exception_ptr thrown_;
    std::vector<std::thread> helpers_;
};

} // namespace

std::vector<Found> WalkFolder(const fs::path& folder, const std::optional<fs::path>& skipped)
{
    return Walk(folder, skipped).Run();
}

std::size_t ListersFor(std::size_t count)
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({cores, std::size_t{8}, count});
}
