#pragma once

#include <cstddef>
#include <functional>

namespace file_system {

// Runs `each(i)` for every i in [0, count), on up to `threads` threads at
// once, the calling one among them, and returns when all are done. Where a
// thread cannot be started, the ones running (at least the caller) do its
// share. What `each` throws (the first of it) is thrown again once all have
// stopped; the thread that threw takes no more.
void RunTogether(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& each);

} // namespace file_system
