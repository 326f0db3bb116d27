// Calls that wait for the disk, issued together from several threads, so
// that the file system can serve them in one go.
#include "Together.h"

#include "StopCleanup.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace file_system {

void RunTogether(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& each)
{
    std::atomic<std::size_t> next {0};
    std::mutex guard;
    std::exception_ptr thrown;
    const auto work = [&] {
        try {
            for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
                each(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(guard);
            if (!thrown)
                thrown = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(count, threads);
    if (wanted > 1)
        helpers.reserve(wanted - 1);
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.push_back(file_system::StartWithoutStops(work));
        } catch (const std::system_error&) {
            break; // no more threads to be had: the ones running share the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (thrown)
        std::rethrow_exception(thrown);
}

} // namespace file_system
