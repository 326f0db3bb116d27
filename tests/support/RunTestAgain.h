#pragma once

// Runs the current GoogleTest test once more, alone, in a child process of
// the same test binary, under conditions this process lacks: as user nobody
// when this one is root (root reads and writes every file), and on a small
// disk of its own (a 32 KiB tmpfs in a private mount namespace). The child
// works in a home and a temporary folder of its own that it may use.

#include <QString>

namespace run_test_again {

enum class Condition {
    AnotherUser, // not root: needed only when this process is root
    SmallDisk,   // TARNWICK_SMALL_DISK names a 32 KiB tmpfs; needed only when unset
};

// True when this process is such a child (it never starts another).
[[nodiscard]] bool InChild();

// True when the current test must be run again for `condition`.
[[nodiscard]] bool Needed(Condition condition);

struct Outcome {
    bool ran = false;         // false: the child could not be started where it can work
    bool unavailable = false; // the system offers no way to it here (a normal user's namespaces)
    QString why;              // why not
    int exitCode = -1;
    QString output;   // its standard output and error
};

// Runs the current test in a child under `condition`, as an unprivileged user.
[[nodiscard]] Outcome Run(Condition condition);

// Runs the current test again when `condition` needs it, and then adds a
// failure unless the child ran it and it passed (not skipped); skips it when
// the system offers no way to the condition. Returns true when the test was
// so taken care of, so that the caller returns.
bool RanInChild(Condition condition);

} // namespace run_test_again
