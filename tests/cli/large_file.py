#!/usr/bin/env python3
"""A large chunk, converted straight into its file a piece at a time.

Each case runs `widen -d` or `convert -d` on an input above the size from
which the output is written while it is converted (StreamedFrom), among
small inputs before and after it, and checks what the run says and leaves:
the same bytes as the whole conversion, a chunk that fails after part of its
output was written, a write beyond `ulimit -f` or onto a full disk told as
for any file, the target's old bytes kept, and never a temporary file
(`.tw*`) left.

  large_file.py --cli CLI --work DIR
"""

import os
import shutil
import subprocess
import sys

import luachunk
from clirun import read_file, run_checks, temporaries, write_file
from interrupted_run import large_chunk
from luachunk import Function, Header, Num32, single_bits

SINGLE = Header(0x51, True, 4, 8, 4, 4)
REPEATS = 2 * 1024  # 10 MiB in, 18 MiB widened: above StreamedFrom (8 MiB)


def small(i):
    main = Function(source=b"@s.lua\x00", code=[0x0080001E], constants=[Num32(single_bits(i * 0.5))])
    return luachunk.write_chunk(SINGLE, main)


class Case:
    def __init__(self, cli, work, name):
        self.cli, self.name = cli, name
        self.folder = os.path.join(work, name.replace(" ", "-"))
        self.source = os.path.join(self.folder, "in")
        self.out = os.path.join(self.folder, "out")
        self.problems = []
        # a.lub and c.lub small, b.lub the large one: the large comes between.
        write_file(os.path.join(self.source, "a.lub"), small(1))
        write_file(os.path.join(self.source, "c.lub"), small(2))

    def run(self, *prefix, command="widen", extra=()):
        result = subprocess.run([*prefix, *self.cli, command, *extra, "-d", self.out, self.source],
                                capture_output=True, text=True, timeout=600)
        return result.returncode, result.stdout + result.stderr

    def expect(self, condition, what):
        if not condition:
            self.problems.append(what)

    def expect_small_ones(self):
        for name, i in (("a.lub", 1), ("c.lub", 2)):
            path = os.path.join(self.out, name)
            self.expect(os.path.exists(path), f"{name} not converted")


def same_bytes(case):
    """widen, and convert to the input's own layout (a copy), give the
    whole conversion's bytes; the small inputs around it are converted."""
    chunk, whole = large_chunk(REPEATS)
    write_file(os.path.join(case.source, "b.lub"), chunk)
    status, said = case.run()
    case.expect(status == 0, f"widen: exit {status}: {said[-300:]}")
    case.expect("converted 3, skipped 0, failed 0" in said, f"widen summary: {said[-200:]}")
    case.expect(read_file(os.path.join(case.out, "b.lub")) == whole, "widen: not the widened bytes")
    case.expect_small_ones()
    shutil.rmtree(case.out)
    status, said = case.run(command="convert", extra=("--to", "like=" + os.path.join(case.source, "b.lub")))
    case.expect(status == 0, f"convert: exit {status}: {said[-300:]}")
    case.expect(read_file(os.path.join(case.out, "b.lub")) == chunk, "convert to its own layout: not a copy")
    case.expect(not temporaries(case.out), f"left {temporaries(case.out)}")


def in_place(case):
    """--in-place replaces the large input with its widened bytes."""
    chunk, whole = large_chunk(REPEATS)
    path = os.path.join(case.source, "b.lub")
    write_file(path, chunk)
    result = subprocess.run([*case.cli, "widen", "--in-place", path], capture_output=True, text=True, timeout=600)
    case.expect(result.returncode == 0, f"exit {result.returncode}: {result.stderr[-300:]}")
    case.expect(read_file(path) == whole, "not the widened bytes in place")
    case.expect(not temporaries(case.source), f"left {temporaries(case.source)}")


def fails_mid_way(case):
    """A chunk cut short after most of its output was written fails as any
    file does: its offset and reason, the target's old bytes kept."""
    chunk, _ = large_chunk(REPEATS)
    write_file(os.path.join(case.source, "b.lub"), chunk[:len(chunk) - 1000])
    old = b"old bytes of b.lub"
    write_file(os.path.join(case.out, "b.lub"), old)
    status, said = case.run()
    case.expect(status == 1, f"exit {status}: {said[-300:]}")
    line = [l for l in said.splitlines() if "b.lub" in l]
    case.expect(len(line) == 1 and line[0].startswith(f"tarnwick-cli: {os.path.join(case.source, 'b.lub')}: offset 0x")
                and "truncated" in line[0], f"message: {said[-400:]}")
    case.expect("converted 2, skipped 0, failed 1" in said, f"summary: {said[-200:]}")
    case.expect(read_file(os.path.join(case.out, "b.lub")) == old, "the target lost its old bytes")
    case.expect(not temporaries(case.out), f"left {temporaries(case.out)}")
    case.expect_small_ones()


def file_size_limit(case):
    """A write beyond `ulimit -f` is told with "File too large" under the
    output's name; the target keeps its old bytes; the others convert."""
    chunk, _ = large_chunk(REPEATS)
    write_file(os.path.join(case.source, "b.lub"), chunk)
    old = b"old bytes of b.lub"
    write_file(os.path.join(case.out, "b.lub"), old)
    status, said = case.run("prlimit", f"--fsize={12 << 20}")
    case.expect(status == 1, f"exit {status}: {said[-300:]}")
    case.expect(f"tarnwick-cli: {os.path.join(case.out, 'b.lub')}: File too large" in said, f"reason: {said[-300:]}")
    case.expect("converted 2, skipped 0, failed 1" in said, f"summary: {said[-200:]}")
    case.expect(read_file(os.path.join(case.out, "b.lub")) == old, "the target lost its old bytes")
    case.expect(not temporaries(case.out), f"left {temporaries(case.out)}")
    case.expect_small_ones()


# Runs the rest of its command line with the folder $1 a disk of 1 MiB of
# its own (a tmpfs in a mount namespace of its own) that holds b.lub's old
# bytes, then lists the folder and prints b.lub.
SMALL_DISK = (
    'mount -t tmpfs -o size=1m tarnwick-small-disk "$1" && printf "old bytes" > "$1/b.lub" && '
    'folder="$1" && shift && "$@"; echo "exit $?"; ls -A "$folder"; cat "$folder/b.lub"')


def disk_full(case):
    """A disk that fills mid-way: "No space left on device" under the
    output's name, its old bytes kept, nothing else left (root only)."""
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        print("    (skipped: a disk of its own needs root and unshare)")
        return
    chunk, _ = large_chunk(REPEATS)
    write_file(os.path.join(case.source, "b.lub"), chunk)
    os.makedirs(case.out, exist_ok=True)
    result = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", SMALL_DISK, "sh", case.out,
                             *case.cli, "widen", "-d", case.out, os.path.join(case.source, "b.lub")],
                            capture_output=True, text=True, timeout=600)
    said = result.stdout + result.stderr
    case.expect(f"tarnwick-cli: {os.path.join(case.out, 'b.lub')}: No space left on device" in said,
                f"reason: {said[-300:]}")
    case.expect("exit 1\nb.lub\nold bytes" in said, f"exit, what is left and its bytes: {said[-300:]}")


CASES = [
    ("same bytes as the whole conversion", same_bytes),
    ("in place", in_place),
    ("fails mid-way", fails_mid_way),
    ("file size limit", file_size_limit),
    ("disk full", disk_full),
]


def main():
    failed = run_checks(CASES, Case, remove_work=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
