#!/usr/bin/env python3
"""A folder run whose files are converted several at once: what it tells
and leaves, with failures of every kind among good files.

Each row runs `widen -d` and `convert -d` over folders of small chunks with
failures mixed in (a file that cannot be read when converted, one that does
not read as a chunk, an output taken by an earlier input, one with bytes
after its chunk, a flush that fails), under strace where a fault is
injected. Every line must be the one a run of that file alone prints, in
the files' order, the outputs those of the files that converted, and no
temporary file left. Then many small files with large ones among them: the
large ones are converted one at a time (peak memory by GNU time).

  together_run.py --cli CLI --work DIR
"""

import os
import re
import subprocess
import sys

import luachunk
from clirun import run_checks
from interrupted_run import large_chunk
from luachunk import Function, Header, Num32, single_bits

SINGLE = Header(0x51, True, 4, 8, 4, 4)


def chunk(i):
    main = Function(source=b"@s.lua\x00", code=[0x0080001E], constants=[Num32(single_bits(i * 0.5))])
    return luachunk.write_chunk(SINGLE, main)


def put(folder, names, special=None):
    os.makedirs(folder, exist_ok=True)
    for i, name in enumerate(names):
        with open(os.path.join(folder, name), "wb") as f:
            f.write((special or {}).get(name, chunk(i)))


def run(cli, command, out, inputs, prefix=()):
    env = dict(os.environ)
    if prefix:  # a sanitized build's leak check does not work under ptrace
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    result = subprocess.run([*prefix, *cli, command, "-d", out, *inputs], capture_output=True, text=True,
                            timeout=600, env=env)
    return result.returncode, result.stderr.splitlines()


def alone(cli, command, work, path):
    """The line a run of `path` alone prints for it (one file: one at a time)."""
    status, lines = run(cli, command, os.path.join(work, "alone"), [path])
    return lines[:-1]


def leftovers(folder):
    found = []
    for root, _, names in os.walk(folder):
        found += [os.path.join(root, n) for n in names if n.startswith(".tw")]
    return found


def mixed_failures(cli, command, work):
    """Row: failures that a run of each file alone tells the same way."""
    problems = []
    first, second = os.path.join(work, "a"), os.path.join(work, "b")
    names = [f"c{i:03}.lub" for i in range(150)]
    good = chunk(7)
    special = {"c040.lub": good[:-6],                   # cut short: does not read as a chunk
               "c041.lub": b"\x1bLuaQ\x00garbage",      # a signature and nothing that reads
               "c090.lub": good + b"tail"}              # bytes after the chunk: a warning
    put(first, names, special)
    put(second, ["c010.lub", "c100.lub", "d000.lub", "d001.lub"])  # b/c010, b/c100: outputs taken by a/
    # Named between the folders (so not looked at before it is converted),
    # its one open fails as for a file the user may not read.
    unreadable = os.path.join(work, "x", "u000.lub")
    put(os.path.dirname(unreadable), ["u000.lub"])
    out = os.path.join(work, "out")
    status, lines = run(cli, command, out, [first, unreadable, second],
                        prefix=("strace", "-f", "-o", os.devnull, "-P", unreadable, "-e", "trace=openat",
                                "-e", "inject=openat:error=EACCES"))
    expected = [*alone(cli, command, work, os.path.join(first, "c040.lub")),
                *alone(cli, command, work, os.path.join(first, "c041.lub")),
                *alone(cli, command, work, os.path.join(first, "c090.lub")),
                f"tarnwick-cli: {unreadable}: Permission denied",
                *[f"tarnwick-cli: {os.path.join(second, n)}: its output {os.path.join(out, n)} is also "
                  "the output of an earlier input of this run" for n in ("c010.lub", "c100.lub")]]
    if status != 1:
        problems.append(f"exit {status}")
    if lines[:-1] != expected:
        problems.append("lines:\n      " + "\n      ".join(lines[:-1]) + "\n    expected:\n      " +
                        "\n      ".join(expected))
    if not lines or not lines[-1].startswith("converted 150, skipped 0, failed 5"):
        problems.append(f"summary: {lines[-1:]}")
    made = sorted(os.listdir(out))
    wanted = sorted(set(names + ["d000.lub", "d001.lub"]) - {"c040.lub", "c041.lub"})
    if made != wanted:
        problems.append(f"outputs: {sorted(set(made) ^ set(wanted))} differ")
    if leftovers(out):
        problems.append(f"left {leftovers(out)[:3]}")
    return problems


def flush_failure(cli, command, work):
    """Row: flushes fail (each thread's second and later: strace counts per
    thread, and 300 flushes on at most 65 threads make at least one): each
    file whose flush failed fails alone, with its flush's reason, and keeps
    no output; every other file is converted."""
    problems = []
    source = os.path.join(work, "in")
    names = [f"c{i:03}.lub" for i in range(300)]
    put(source, names)
    out = os.path.join(work, "out")
    status, lines = run(cli, command, out, [source],
                        prefix=("strace", "-f", "-o", os.devnull, "-e", "trace=fdatasync",
                                "-e", "inject=fdatasync:error=EIO:when=2+"))
    failed = [re.fullmatch(r"tarnwick-cli: (.*): Stream write error in file (.*): Input/output error", line)
              for line in lines[:-1]]
    outputs = [m.group(2) for m in failed if m and os.path.basename(m.group(1)) == os.path.basename(m.group(2))]
    if status != 1 or not outputs or None in failed or len(set(outputs)) != len(outputs):
        problems.append(f"exit {status}, lines: {lines[:5]}")
    elif any(not o.startswith(out + "/") or os.path.exists(o) for o in outputs):
        problems.append(f"a failed output is there or is not an output: {outputs[:5]}")
    elif sorted(os.listdir(out)) != sorted(set(names) - {os.path.basename(o) for o in outputs}):
        problems.append(f"{len(os.listdir(out))} outputs, {len(outputs)} failed")
    if not lines or not lines[-1].startswith(f"converted {300 - len(outputs)}, skipped 0, failed {len(outputs)}"):
        problems.append(f"summary: {lines[-1:]}")
    if leftovers(out):
        problems.append(f"left {leftovers(out)[:3]}")
    return problems


def package_tree(cli, command, work):
    """Row: one folder a file, as a package tree is, with failures among
    them: every converted file in its folder, and no folder made for files
    that all failed (the run makes the folders before it converts), while a
    folder that was already there, empty, stays."""
    problems = []
    source = os.path.join(work, "in")
    good = chunk(3)
    for i in range(120):
        put(os.path.join(source, f"p{i:03}"), ["m.lub"])
    put(os.path.join(source, "p050"), ["bad.lub"], {"bad.lub": good[:-6]})      # beside a good one
    put(os.path.join(source, "q", "deep", "er"), ["bad.lub"], {"bad.lub": good[:-6]})  # alone, nested
    put(os.path.join(source, "r"), ["bad.lub"], {"bad.lub": b"\x1bLuaQ\x00garbage"})
    out = os.path.join(work, "out")
    os.makedirs(os.path.join(out, "kept"))
    status, lines = run(cli, command, out, [source])
    if status != 1 or not lines or not lines[-1].startswith("converted 120, skipped 0, failed 3"):
        problems.append(f"exit {status}, summary: {lines[-1:]}")
    made = sorted(os.path.relpath(os.path.join(root, n), out)
                  for root, folders, names in os.walk(out) for n in names + folders)
    wanted = sorted(["kept"] + [f"p{i:03}" for i in range(120)] + [f"p{i:03}/m.lub" for i in range(120)])
    if made != wanted:
        problems.append(f"outputs differ: {sorted(set(made) ^ set(wanted))[:6]}")
    return problems


def large_among_small(cli, command, work):
    """Row: four inputs of 20 MiB among 400 small ones: converted one at a
    time, the peak is near one large file's input and output, far below
    four of them."""
    problems = []
    source = os.path.join(work, "in")
    names = [f"c{i:03}.lub" for i in range(400)]
    single, _ = large_chunk(4096)  # 20 MiB in, 36 MiB out
    put(source, names, {f"c{i:03}.lub": single for i in (50, 51, 52, 300)})
    out = os.path.join(work, "out")
    result = subprocess.run(["/usr/bin/time", "-f", "peak %M", *cli, command, "-q", "-d", out, source],
                            capture_output=True, text=True, timeout=600)
    peak = re.search(r"peak (\d+)", result.stderr)
    one = (len(single) + len(single) * 9 // 5) / 1024  # KiB: in and out
    if result.returncode != 0 or not peak:
        problems.append(f"exit {result.returncode}: {result.stderr[-300:]}")
    elif int(peak.group(1)) > 1.6 * one:
        problems.append(f"peak {int(peak.group(1)) // 1024} MiB, against {int(one) // 1024} MiB for one large file")
    if len(os.listdir(out)) != len(names):
        problems.append(f"{len(os.listdir(out))} outputs")
    return problems


ROWS = [("failures among good files", mixed_failures),
        ("a flush that fails", flush_failure),
        ("a package tree with failures", package_tree),
        ("large files among small ones", large_among_small)]


class Row:
    """One row for one command, in a work folder of its own."""

    def __init__(self, cli, work, name):
        self.cli = cli
        self.command, self.row = CASE_OF[name]
        self.work = os.path.join(work, name.replace(", ", "-").replace(" ", "-"))
        os.makedirs(self.work)
        self.problems = []


CASE_OF = {f"{command}, {name}": (command, row) for name, row in ROWS for command in ("widen", "convert")}


def check(case):
    case.problems = case.row(case.cli, case.command, case.work)


def main():
    sys.exit(1 if run_checks([(name, check) for name in CASE_OF], Row) else 0)


if __name__ == "__main__":
    main()
