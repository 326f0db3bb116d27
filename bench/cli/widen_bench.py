#!/usr/bin/env python3
"""tarnwick-cli widen -d against cp -r of the same tree followed by sync.

Two workloads: a folder of small real chunks (luac5.1's chunks of Debian's
pure-Lua libraries, narrowed to single numbers, repeated to at least
--min-files files) and one generated chunk of --large-mib MiB. Each round runs,
in an order that rotates from round to round:
  cli          tarnwick-cli widen -d OUT IN   (every file flushed before it is put in place)
  cli-noflush  the same under eatmydata, which makes fsync and sync do nothing
  cp+sync      cp -r IN OUT; sync
  cp           cp -r IN OUT
Outputs are removed and the disk synced between runs, untimed. Printed: each
command's median (min-max) over the rounds, and the ratios of the paired runs
of the same round, median (min-max).

  widen_bench.py --cli PATH [--work DIR] [--rounds N] [--min-files N] [--large-mib N]
"""

import argparse
import os
import platform
import shutil
import statistics
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "cli"))
from narrow import narrow_chunk  # noqa: E402

PACKAGES = ["lua-penlight", "lua-inspect", "lua-json", "lua-say", "lua-argparse"]


def machine():
    model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    memory = next((l.split()[1] for l in open("/proc/meminfo") if l.startswith("MemTotal")), "0")
    return f"nproc {os.cpu_count()}, {model}, {int(memory) // 1024} MiB, kernel {platform.release()}"


def filesystem(path):
    found = subprocess.run(["df", "-T", path], capture_output=True, text=True).stdout.splitlines()
    return " ".join(found[-1].split()[:2]) if len(found) > 1 else "?"


def small_tree(folder, min_files):
    listed = subprocess.run(["dpkg", "-L", *PACKAGES], capture_output=True, text=True, check=True)
    sources = sorted({p for p in listed.stdout.split()
                      if p.startswith("/usr/share/lua/5.1/") and p.endswith(".lua")})
    chunks = []
    for source in sources:
        compiled = subprocess.run(["luac5.1", "-o", "-", source], capture_output=True, check=True).stdout
        # Named by the path below the library folder: two packages may both
        # have an init.lua, and the tree must hold as many files as it says.
        name = source[len("/usr/share/lua/5.1/"):-4].replace("/", "-")
        chunks.append((name, narrow_chunk(compiled, source).single))
    copies = -(-min_files // len(chunks))
    for copy in range(copies):
        sub = os.path.join(folder, f"game{copy:02d}", "scripts")
        os.makedirs(sub)
        for name, data in chunks:
            with open(os.path.join(sub, name + ".lub"), "wb") as f:
                f.write(data)
    return copies * len(chunks), copies * sum(len(d) for _, d in chunks)


def large_chunk(folder, mib):
    """A 5.1 chunk of single numbers (luac5.1's layout) whose main function
    holds enough number constants to make it `mib` MiB."""
    size_t = lambda n: struct.pack("<Q", n)
    header = b"\x1bLua\x51\x00\x01\x04\x08\x04\x04\x00"
    source = b"@large.lua\x00"
    head = header + size_t(len(source)) + source + struct.pack("<ii", 0, 0) + bytes([0, 0, 2, 2])
    head += struct.pack("<iI", 1, 0x0080001E)           # code: one RETURN
    tail = struct.pack("<iiii", 0, 0, 0, 0)               # no functions, no debug information
    count = (mib * 1024 * 1024 - len(head) - len(tail) - 4) // 5
    values = b"".join(b"\x03" + struct.pack("<f", i * 0.25 - 1000.0) for i in range(65536))
    path = os.path.join(folder, "large.lub")
    with open(path, "wb") as f:
        f.write(head + struct.pack("<i", count))
        whole, rest = divmod(count, 65536)
        for _ in range(whole):
            f.write(values)
        f.write(values[:rest * 5])
        f.write(tail)
    return count, os.path.getsize(path)


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def spread(values, unit=""):
    return f"{statistics.median(values):.3f}{unit} ({min(values):.3f}-{max(values):.3f})"


def measure(name, source, out, cli, rounds):
    commands = {
        "cli": [cli, "widen", "--quiet", "-d", out, source],
        "cli-noflush": ["eatmydata", cli, "widen", "--quiet", "-d", out, source],
        "cp+sync": ["sh", "-c", 'cp -r "$1" "$2" && sync', "sh", source, out],
        "cp": ["cp", "-r", source, out],
    }
    names = list(commands)
    times = {n: [] for n in names}
    for r in range(rounds):
        order = names[r % len(names):] + names[:r % len(names)]
        for n in order:
            shutil.rmtree(out, ignore_errors=True)
            os.sync()
            times[n].append(timed(commands[n]))
    shutil.rmtree(out, ignore_errors=True)
    print(f"\n{name}")
    for n in names:
        print(f"  {n:12s} {spread(times[n], ' s')}")
    ratio = lambda a, b: [x / y for x, y in zip(times[a], times[b])]
    print(f"  cli / cp+sync          {spread(ratio('cli', 'cp+sync'), 'x')}")
    print(f"  cli-noflush / cp       {spread(ratio('cli-noflush', 'cp'), 'x')}")
    flush = [a - b for a, b in zip(times["cli"], times["cli-noflush"])]
    print(f"  flush cost (cli - cli-noflush) {spread(flush, ' s')}")
    return flush


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", default="build/bench/cli-bench")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--min-files", type=int, default=700)
    parser.add_argument("--large-mib", type=int, default=256)
    args = parser.parse_args()
    if shutil.which("eatmydata") is None:
        sys.exit("eatmydata is missing (bash scripts/install-deps.sh --for=bench)")
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    small, large = os.path.join(work, "small"), os.path.join(work, "large")
    os.makedirs(small)
    os.makedirs(large)
    files, small_bytes = small_tree(small, args.min_files)
    constants, large_bytes = large_chunk(large, args.large_mib)

    print(f"machine: {machine()}")
    print(f"folder: {work} on {filesystem(work)}")
    print(f"load average at start: {open('/proc/loadavg').read().strip()}")
    print(f"rounds: {args.rounds}, commands in rotating order; median (min-max)")
    flush = measure(f"{files} small chunks in {len(os.listdir(small))} folders, {small_bytes} bytes",
                    small, os.path.join(work, "small-out"), args.cli, args.rounds)
    per_file = [f / files * 1e6 for f in flush]
    print(f"  flush cost per file    {spread(per_file, ' us')}")
    measure(f"one chunk of {large_bytes} bytes, {constants} number constants",
            large, os.path.join(work, "large-out"), args.cli, args.rounds)
    print(f"\nload average at end: {open('/proc/loadavg').read().strip()}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
