// Stop signals remove this process's named temporary files before it ends.
#include "StopCleanup.h"

#include "TemporaryRegistry.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace file_system {
namespace {

// A batch holds at most a few hundred files; beyond this they are not listed.
constexpr int Slots = 4096;
std::atomic<const char*> names[Slots];
static_assert(std::atomic<const char*>::is_always_lock_free);

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only async-signal-safe calls: unlink, then the signal again with its
// default action (the handler was reset on entry and does not block it).
extern "C" void removeAndStop(int signal)
{
    const int saved = errno;
    for (std::atomic<const char*>& slot : names)
        if (const char* name = slot.load(std::memory_order_acquire))
            ::unlink(name);
    errno = saved;
    ::raise(signal);
}

} // namespace

int RememberTemporary(const char* name)
{
    for (int i = 0; i < Slots; ++i) {
        const char* empty = nullptr;
        if (names[i].compare_exchange_strong(empty, name, std::memory_order_acq_rel))
            return i;
    }
    return -1;
}

void ForgetTemporary(int slot)
{
    if (slot >= 0 && slot < Slots)
        names[slot].store(nullptr, std::memory_order_release);
}

void RemoveTemporariesOnStop()
{
    for (const int signal : StopSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue; // ignored (nohup, a background job): stays so
        struct sigaction action {};
        action.sa_handler = removeAndStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        (void)::sigaction(signal, &action, nullptr);
    }
}

std::thread StartWithoutStops(std::function<void()> body)
{
    // The new thread takes the mask it is started with.
    sigset_t stops;
    sigset_t old;
    sigemptyset(&stops);
    for (const int signal : StopSignals)
        sigaddset(&stops, signal);
    const bool held = ::pthread_sigmask(SIG_BLOCK, &stops, &old) == 0;
    struct Restore {
        bool held;
        sigset_t& old;
        ~Restore()
        {
            if (held)
                ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        }
    } restore {held, old};
    return std::thread(std::move(body));
}

} // namespace file_system
