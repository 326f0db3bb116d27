#include "WindowProcGuard.h"

#include "EventDispatch.h"

#include <deque>
#include <exception>
#include <utility>

namespace {

constexpr UINT WakeToReport = WM_APP + 0x51; // posted to the thread: wakes its loop

// Errors caught in callbacks, waiting for the loop: one thread runs the windows.
thread_local std::deque<std::exception_ptr> pending;

void showNow(const std::exception_ptr& error) noexcept
{
    // DispatchEvent shows what the rethrow raises, as for any handler.
    DispatchEvent([&error] { std::rethrow_exception(error); });
}

} // namespace

void ReportCaughtError(std::exception_ptr error) noexcept
{
    try {
        pending.push_back(std::move(error));
    } catch (...) {
        showNow(error); // no memory to keep it: better shown early than lost
        return;
    }
    PostThreadMessageW(GetCurrentThreadId(), WakeToReport, 0, 0);
}

void ReportPendingErrors() noexcept
{
    while (!pending.empty()) {
        const std::exception_ptr error = std::move(pending.front());
        pending.pop_front();
        showNow(error);
    }
}
