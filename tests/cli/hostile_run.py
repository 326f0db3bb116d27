#!/usr/bin/env python3
"""tarnwick-cli under limits and stops that a user's shell or system sets.

Each case makes its folder of small chunks, runs `widen -d` under a limit
(prlimit), a fault (strace's syscall injection) or a signal, and checks what
the run says and leaves: every file converted or failed with the system's
reason, the summary, and never a temporary file (`.tw*`) in the output folder.

  hostile_run.py --cli CLI --work DIR
"""

import math
import os
import random
import re
import resource
import signal
import subprocess
import sys
import time

import luachunk
from clirun import run_checks, temporaries
from interrupted_run import large_chunk
from luachunk import Function, Header, Num32, single_bits

SINGLE = Header(0x51, True, 4, 8, 4, 4)


def small_chunks(folder, count):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        main = Function(source=b"@s.lua\x00", code=[0x0080001E], constants=[Num32(single_bits(i * 0.5))])
        with open(os.path.join(folder, f"c{i:04}.lub"), "wb") as f:
            f.write(luachunk.write_chunk(SINGLE, main))


def environment(traced):
    """The environment of a run; a sanitized build's leak check does not
    work under ptrace, so strace's runs go without it."""
    env = dict(os.environ)
    if traced:
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def sanitized(program):
    """Whether `program` is built with AddressSanitizer, whose runtime needs
    descriptors of its own."""
    with open(program, "rb") as f:
        return b"AddressSanitizer" in f.read()


class Case:
    def __init__(self, cli, work, name):
        self.cli, self.name = cli, name
        self.folder = os.path.join(work, name.replace(" ", "-").replace(",", ""))
        self.source = os.path.join(self.folder, "in")
        self.out = os.path.join(self.folder, "out")
        os.makedirs(self.folder)
        self.problems = []

    def run(self, *prefix, inputs=None):
        """The run's exit status and everything it printed."""
        result = subprocess.run([*prefix, *self.cli, "widen", "-d", self.out, *(inputs or [self.source])],
                                capture_output=True, text=True, timeout=600,
                                env=environment("strace" in prefix))
        return result.returncode, result.stdout + result.stderr

    def expect(self, condition, what):
        if not condition:
            self.problems.append(what)


# Runs the rest of its command line with descriptor limits SOFT and HARD,
# and with FREE given, every descriptor below the soft limit but FREE of them
# taken, as by a parent that leaves its own open to the program it starts.
LIMITED = """
import os, resource, sys
soft, hard, free = (int(a) for a in sys.argv[1:4])
resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
if free >= 0:
    taken = []
    while True:
        try:
            taken.append(os.open(os.devnull, os.O_RDONLY))
        except OSError:
            break
    for fd in taken[len(taken) - free:]:
        os.close(fd)
    for fd in taken[:len(taken) - free]:
        os.set_inheritable(fd, True)
os.execvp(sys.argv[4], sys.argv[4:])
"""


def limited(soft, hard, free=None):
    return [sys.executable, "-c", LIMITED, str(soft), str(hard), str(-1 if free is None else free)]


def descriptors(case, soft, hard, free, files):
    """`files` chunks under a descriptor limit, with only `free` descriptors
    left by the parent where given: every one converts."""
    if free is not None and sanitized(case.cli[0]):
        print("    (skipped: the sanitizers' runtime needs descriptors of its own)")
        return
    small_chunks(case.source, files)
    calls = os.path.join(case.folder, "limits.strace")
    # Where the hard limit is higher, traced for the limit the program sets
    # itself: the soft one raised to the hard one.
    tracing = ["strace", "-o", calls, "-e", "trace=setrlimit,prlimit64"] if soft < hard else []
    status, said = case.run(*limited(soft, hard, free), *tracing)
    case.expect(status == 0, f"exit {status}: {said[-400:]}")
    case.expect(f"converted {files}, skipped 0, failed 0" in said, f"summary: {said[-200:]}")
    case.expect(len(os.listdir(case.out)) == files, f"{len(os.listdir(case.out))} outputs")
    if tracing:
        with open(calls) as f:
            set_to = re.findall(r"RLIMIT_NOFILE, \{rlim_cur=([0-9*]+), rlim_max=([0-9*]+)\}, NULL", f.read())
        product = lambda text: math.prod(int(factor) for factor in text.split("*"))
        case.expect([(product(cur), product(top)) for cur, top in set_to] == [(hard, hard)],
                    f"the soft limit {soft} is not raised to {hard}: {set_to}")


def no_descriptor_left(case):
    """An input whose open fails for want of descriptors (strace makes it
    fail every time): it fails with the system's reason, after a commit that
    freed what it could, and the others are converted."""
    small_chunks(case.source, 3)
    victim = os.path.join(case.source, "c0001.lub")
    status, said = case.run("strace", "-f", "-o", os.devnull, "-P", victim, "-e", "trace=openat",
                            "-e", "inject=openat:error=EMFILE",
                            inputs=[os.path.join(case.source, f"c{i:04}.lub") for i in range(3)])
    case.expect(status == 1, f"exit {status}")
    case.expect(said.count("Too many open files") == 1 and "c0001.lub: Too many open files" in said,
                f"reasons: {said[-400:]}")
    case.expect("converted 2, skipped 0, failed 1" in said, f"summary: {said[-200:]}")


def file_size_limit(case):
    """A file beyond `ulimit -f` fails with "File too large"; the others are
    converted and the summary is shown (SIGXFSZ does not end the run)."""
    small_chunks(case.source, 4)
    chunk, whole = large_chunk(8)  # 41 KiB in, 72 KiB widened
    with open(os.path.join(case.source, "c0001x.lub"), "wb") as f:
        f.write(chunk)
    status, said = case.run("prlimit", "--fsize=51200")
    case.expect(status == 1, f"exit {status} ({said[-300:]})")
    case.expect("c0001x.lub: File too large" in said, f"reason: {said[-300:]}")
    case.expect("converted 4, skipped 0, failed 1" in said, f"summary: {said[-200:]}")
    case.expect(sorted(os.listdir(case.out)) == [f"c{i:04}.lub" for i in range(4)],
                f"left {sorted(os.listdir(case.out))}")


def traced_child(tracer, program):
    """The pid of the program strace started (strace forks a test child of
    its own first), once it runs `program`."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and tracer.poll() is None:
        try:
            with open(f"/proc/{tracer.pid}/task/{tracer.pid}/children") as f:
                for child in f.read().split():
                    if os.readlink(f"/proc/{child}/exe") == os.path.realpath(program):
                        return int(child)
        except OSError:
            pass
        time.sleep(0.001)
    return None


def stopped_without_links(case, sig, seen):
    """Unnamed temporaries that cannot be linked (as on vfat or NFS: linkat
    fails), so every temporary is named; a stop by `sig` while the batch is
    written (once `seen` of them are there) removes them."""
    small_chunks(case.source, 700)
    tracer = subprocess.Popen(["strace", "-f", "-o", os.devnull, "-e", "trace=linkat",
                               "-e", "inject=linkat:error=EPERM", *case.cli, "widen", "-q", "-d",
                               case.out, case.source], stderr=subprocess.PIPE, env=environment(True))
    child = traced_child(tracer, case.cli[0])
    start = time.monotonic()
    sent = False
    while tracer.poll() is None and child is not None and time.monotonic() - start < 120:
        if len(temporaries(case.out)) >= seen:
            try:
                os.kill(child, sig)
                sent = True
            except ProcessLookupError:
                pass
            break
        time.sleep(0.0005)
    tracer.wait(timeout=120)
    case.expect(sent, "the run ended before the signal")
    case.expect(tracer.returncode in (-sig, 128 + sig), f"exit {tracer.returncode}, not death by {sig.name}")
    case.expect(not temporaries(case.out), f"left {temporaries(case.out)[:5]}")


def killed_before_rename(case):
    """A SIGKILL in the one window left (an existing target, between the
    temporary's name and the rename) leaves one temporary; the next run into
    that folder removes it. New targets get their name in one step: no
    rename, nothing to kill."""
    small_chunks(case.source, 3)
    fresh, _ = case.run("strace", "-f", "-o", os.devnull, "-e", "trace=rename,renameat,renameat2",
                     "-e", "inject=rename,renameat,renameat2:signal=SIGKILL")
    case.expect(fresh == 0 and not temporaries(case.out),
                f"new targets: exit {fresh}, left {temporaries(case.out)}")
    killed, _ = case.run("strace", "-f", "-o", os.devnull, "-e", "trace=rename,renameat,renameat2",
                      "-e", "inject=rename,renameat,renameat2:signal=SIGKILL")
    case.expect(killed in (-signal.SIGKILL, 128 + signal.SIGKILL) and len(temporaries(case.out)) == 1,
                f"killed: exit {killed}, left {temporaries(case.out)}")
    again, _ = case.run()
    case.expect(again == 0 and not temporaries(case.out),
                f"next run: exit {again}, left {temporaries(case.out)}")


def killed_at_random(case):
    """SIGKILL at random moments of runs into new targets, on a file system
    that names unnamed files: never a temporary left, as a new file gets its
    name in one step."""
    probe = None
    try:
        probe = os.open(case.folder, os.O_TMPFILE | os.O_WRONLY, 0o600)
    except OSError:
        print(f"    (skipped: {case.folder} creates no unnamed files)")
        return
    finally:
        if probe is not None:
            os.close(probe)
    small_chunks(case.source, 300)
    chance = random.Random(21)
    for attempt in range(20):
        out = os.path.join(case.folder, f"out{attempt}")
        run = subprocess.Popen([*case.cli, "widen", "-q", "-d", out, case.source],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(chance.uniform(0.005, 0.3))
        run.kill()
        run.wait(timeout=60)
        case.expect(not temporaries(out), f"killed after attempt {attempt}: left {temporaries(out)[:5]}")


def stopped_at_the_first_link(case, sig):
    """A stop right after the first link of a run into a folder: the check
    that the file system names unnamed files, whose name it removes at once
    (found by the first new file of a new output folder, which the interrupted
    run's Ctrl+C meets as soon as the folder has an entry). Nothing is left.
    One file, saved by the main thread as a large one is."""
    small_chunks(case.source, 1)
    status, _ = case.run("strace", "-f", "-o", os.devnull, "-e", "trace=linkat",
                         "-e", f"inject=linkat:signal={sig.name}:when=1")
    case.expect(status in (-sig, 128 + sig), f"exit {status}, not death by {sig.name}")
    case.expect(not temporaries(case.out), f"left {temporaries(case.out)}")


def stale_and_live(case):
    """The next run removes a stale temporary of its own naming, and keeps a
    live one that another process holds locked, and names not its own."""
    small_chunks(case.source, 2)
    os.makedirs(case.out)
    stale, live, foreign = ".tw0123456789.tmp", ".twabcdefghij.tmp", ".tw012345678.tmp"
    for name in (stale, live, foreign):
        with open(os.path.join(case.out, name), "wb") as f:
            f.write(b"partial")
    holder = subprocess.Popen([sys.executable, "-c",
                               "import fcntl, sys; f = open(sys.argv[1], 'rb'); "
                               "fcntl.flock(f, fcntl.LOCK_EX); print('held', flush=True); sys.stdin.read()",
                               os.path.join(case.out, live)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    case.expect(holder.stdout.readline().strip() == "held", "the lock was not taken")
    status, said = case.run()
    holder.stdin.close()
    holder.wait(timeout=30)
    case.expect(status == 0, f"exit {status}: {said}")
    case.expect(temporaries(case.out) == [foreign, live], f"left {temporaries(case.out)}")
    # Once its holder is gone, the live one is stale too.
    case.run()
    case.expect(temporaries(case.out) == [foreign], f"after its holder ended: left {temporaries(case.out)}")


CASES = [
    ("descriptors 64 and 64, 700 files", lambda c: descriptors(c, 64, 64, None, 700)),
    ("descriptors 64 raised to the hard limit, 700 files", lambda c: descriptors(c, 64, 4096, None, 700)),
    ("descriptors 64, 16 left by the parent, 700 files", lambda c: descriptors(c, 64, 64, 16, 700)),
    ("descriptors 256, 16 left by the parent, 700 files", lambda c: descriptors(c, 256, 256, 16, 700)),
    ("descriptors 64, 1 left by the parent, 100 files", lambda c: descriptors(c, 64, 64, 1, 100)),
    ("no descriptor left", no_descriptor_left),
    ("file size limit", file_size_limit),
    *[(f"no links, {sig.name} at {seen} temporar{'y' if seen == 1 else 'ies'}",
       lambda c, sig=sig, seen=seen: stopped_without_links(c, sig, seen))
      for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP) for seen in (1, 50)],
    *[(f"{sig.name} at the first link", lambda c, sig=sig: stopped_at_the_first_link(c, sig))
      for sig in (signal.SIGINT, signal.SIGTERM)],
    ("killed before the rename", killed_before_rename),
    ("killed at random", killed_at_random),
    ("stale and live temporaries", stale_and_live),
]


def main():
    failures = run_checks(CASES, Case)
    sys.exit(1 if failures else 0)



if __name__ == "__main__":
    main()
