#pragma once

#include <csignal>
#include <sys/resource.h>

// Lowers the file size limit of this process while it lives, with SIGXFSZ
// ignored, so that writes beyond it come up short and then fail with EFBIG;
// restores both when it goes. ok() tells whether the limit is in force.
// Print nothing while it is in force: a log file could hit the limit too.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ok_ = ok_ && ::sigaction(SIGXFSZ, &ignore, &savedAction_) == 0;
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &savedAction_, nullptr);
    }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    bool ok_ = false;
    rlimit saved_{};
    struct sigaction savedAction_ {};
};
