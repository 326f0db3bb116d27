#!/usr/bin/env python3
"""tarnwick-cli widen -d and convert -d against a plain copy that is flushed.

Inputs, all real chunks or made by real Lua builds of float numbers
(scripts/build-real-lua.sh; DIR is what it prints):
  flat      --files chunks in one folder: Debian's pure-Lua libraries compiled
            by the float builds of luac 5.1 to 5.4 (each source by every
            version that compiles it), with the real chunks of
            /work/shared/chunks or tests/ that have float numbers, repeated
            under names of their own
  each      the same chunks, one folder each (a package tree)
  many      --many-files such chunks in one folder
  numbers   one 5.1 chunk of --constants number constants, nothing else
  code      one chunk of mostly code and strings: the libraries' sources,
            each wrapped in a function, repeated to --code-mib MiB of source,
            compiled by the float luac 5.1
Each is given, in rounds whose order rotates, to:
  widen          tarnwick-cli widen --quiet -d OUT IN
  convert        tarnwick-cli convert --quiet -d OUT IN (--to host: doubles)
  widen-noflush  widen under eatmydata (no fsync, fdatasync, syncfs, sync):
                 widen - widen-noflush is what the flushes cost
  before         --before PATH, an earlier tarnwick-cli, widen -d (optional)
  cp+sync        cp -r IN OUT && sync            (the folders' baseline)
  dd             dd bs=4M conv=fsync of a file of the output's size, read
                 from the page cache first        (the large chunks' baseline)
Then, with another program's unwritten data (--dirty-mib, default 1024 MiB:
a new file written, not flushed, before each run; the kernel leaves it
unwritten while it stays under vm.dirty_background_* and younger than
vm.dirty_expire_centisecs, which are printed and not changed), widen -d of
the flat folder against the same run without that data, and the baseline
cp -r IN OUT then an fsync of each copied file and folder (sync FILE...).
Last, convert --to host of the code chunk made big-endian 32-bit by the
float luac 5.1 of 32-bit PowerPC (under qemu-ppc), against widen of the
same chunk.

Outputs are removed and the disk synced between runs, untimed, and the
inputs read again, so that every run reads them from the page cache; with
--pause S the machine is then left idle S seconds before each run, as before
a command someone types (runs back to back keep the processors awake, and
hide what waking them for each flush costs). Printed:
each command's median (min-max) in seconds, the ratios of the runs of the
same round, median (min-max), the peak memory of the large chunks, the load
average at the start and end of every part, the machine.

  cli_bench.py --cli PATH [--before PATH] [--work DIR] [--rounds N] [--files N]
               [--many-files N] [--constants N] [--code-mib N] [--dirty-mib N]
               [--pause S] [--parts flat,each,many,numbers,code,dirty,host]
"""

import argparse
import glob
import os
import platform
import shutil
import statistics
import struct
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGES = ["lua-penlight", "lua-inspect", "lua-json", "lua-say", "lua-argparse"]
VERSIONS = ["51", "52", "53", "54"]
PAUSE = 0  # --pause
PARTS = ["flat", "each", "many", "numbers", "code", "dirty", "host"]


def machine():
    model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    memory = next((l.split()[1] for l in open("/proc/meminfo") if l.startswith("MemTotal")), "0")
    return f"nproc {os.cpu_count()}, {model}, {int(memory) // 1024} MiB, kernel {platform.release()}"


def filesystem(path):
    found = subprocess.run(["df", "-T", path], capture_output=True, text=True).stdout.splitlines()
    return " ".join(found[-1].split()[:2]) if len(found) > 1 else "?"


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def sysctl(name):
    return open("/proc/sys/vm/" + name).read().strip()


def unwritten_mib():
    fields = {l.split(":")[0]: int(l.split()[1]) for l in open("/proc/meminfo") if ":" in l}
    return (fields.get("Dirty", 0) + fields.get("Writeback", 0)) / 1024


def library_sources():
    listed = subprocess.run(["dpkg", "-L", *PACKAGES], capture_output=True, text=True, check=True)
    return sorted({p for p in listed.stdout.split()
                   if p.startswith("/usr/share/lua/5.1/") and p.endswith(".lua")})


def real_chunks(real_lua):
    """(name, bytes) of every real float chunk: the libraries compiled by
    each float luac that compiles them, and the real chunks of the project's
    collections with float numbers."""
    chunks = []
    for version in VERSIONS:
        luac = os.path.join(real_lua, "host", f"{version}-single", "luac")
        for source in library_sources():
            compiled = subprocess.run([luac, "-o", "-", source], capture_output=True)
            if compiled.returncode == 0:
                name = source[len("/usr/share/lua/5.1/"):-4].replace("/", "-")
                chunks.append((f"{name}.{version}", compiled.stdout))
    found = glob.glob("/work/shared/chunks/*single*.luac") + glob.glob("/work/shared/chunks/*32bits*.luac")
    found += glob.glob(os.path.join(ROOT, "tests", "**", "*single*.luac"), recursive=True)
    for path in sorted(set(found)):
        chunks.append((os.path.basename(path)[:-5], open(path, "rb").read()))
    return chunks


def write_tree(folder, chunks, count, each_own_folder):
    total = 0
    for i in range(count):
        name, data = chunks[i % len(chunks)]
        sub = os.path.join(folder, f"pkg{i:05d}") if each_own_folder else folder
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"{name}-{i // len(chunks)}.lub"), "wb") as f:
            f.write(data)
        total += len(data)
    return count, total


def numbers_chunk(folder, count):
    """A 5.1 chunk of single numbers (luac5.1's layout) whose main function
    holds `count` number constants and one RETURN."""
    size_t = lambda n: struct.pack("<Q", n)
    header = b"\x1bLua\x51\x00\x01\x04\x08\x04\x04\x00"
    source = b"@numbers.lua\x00"
    head = header + size_t(len(source)) + source + struct.pack("<ii", 0, 0) + bytes([0, 0, 2, 2])
    head += struct.pack("<iI", 1, 0x0080001E)
    tail = struct.pack("<iiii", 0, 0, 0, 0)
    values = b"".join(b"\x03" + struct.pack("<f", i * 0.25 - 1000.0) for i in range(65536))
    os.makedirs(folder)
    path = os.path.join(folder, "numbers.lub")
    with open(path, "wb") as f:
        f.write(head + struct.pack("<i", count))
        whole, rest = divmod(count, 65536)
        for _ in range(whole):
            f.write(values)
        f.write(values[:rest * 5])
        f.write(tail)
    return os.path.getsize(path)


def code_source(path, mib):
    """The libraries' sources, each the body of a function of its own, over
    and over, to `mib` MiB: real code and strings, one chunk."""
    bodies = [open(s, encoding="latin-1").read() for s in library_sources()]
    with open(path, "w", encoding="latin-1") as f:
        f.write("local F = {}\n")
        written, n = 0, 0
        while written < mib * 1024 * 1024:
            for body in bodies:
                text = f"F[{n}] = function(...)\n{body}\nend\n"
                f.write(text)
                written += len(text)
                n += 1
        f.write("return F\n")


def compile_chunk(luac, source, folder, name, runner=()):
    os.makedirs(folder)
    path = os.path.join(folder, name)
    subprocess.run([*runner, luac, "-o", path, source], check=True)
    return os.path.getsize(path)


PEAK_FILE = f"/tmp/cli-bench-peak-{os.getpid()}"


def run(command, peak=False):
    """Seconds and, with peak, peak memory (KiB) of one run. The peak is
    taken by GNU time, which starts the command itself: Linux keeps a
    process's largest resident set across exec, so the ru_maxrss that wait4
    gives for a child of this script counts this script's own memory, copied
    at the fork (it gave 105.1 MiB for the number chunk's widen, which GNU
    time puts at 70.8 MiB)."""
    if peak:
        command = ["/usr/bin/time", "-f", "%M", "-o", PEAK_FILE, *command]
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"failed ({process.returncode}): {' '.join(command)}\n{error}")
    if not peak:
        return seconds, usage.ru_maxrss
    with open(PEAK_FILE) as f:
        return seconds, int(f.read().split()[-1])


def remove(path):
    """The output of a run, a folder or dd's file."""
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def spread(values, unit=""):
    return f"{statistics.median(values):.3f}{unit} ({min(values):.3f}-{max(values):.3f})"


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(folder) for f in files)


def warm(paths):
    """Reads every file of `paths` (files or folders), so that each run reads
    its input from the page cache: a virtual machine may give cached pages
    back to its host within seconds (seen here: a folder of 7 MiB read again
    from the disk, in part, 10 s after it was read)."""
    for path in paths:
        files = [path] if os.path.isfile(path) else \
            [os.path.join(d, f) for d, _, names in os.walk(path) for f in names]
        for name in files:
            with open(name, "rb") as f:
                while f.read(1 << 20):
                    pass


def measure(title, commands, out, rounds, inputs, before_each=None, ratios=(), memory=None):
    """Runs each command once a round, in an order that rotates, each from
    the page cache (`inputs` read just before); prints the figures and
    returns the times."""
    print(f"\n{title}\n  load average at start: {load()}")
    names = list(commands)
    times = {n: [] for n in names}
    peaks = {n: [] for n in names}
    unwritten = {n: [] for n in names}
    for r in range(rounds):
        order = names[r % len(names):] + names[:r % len(names)]
        for n in order:
            remove(out)
            os.sync()
            warm(inputs)
            time.sleep(PAUSE)
            if before_each:
                before_each(n)
            unwritten[n].append(unwritten_mib())
            seconds, peak = run(commands[n], peak=memory is not None)
            times[n].append(seconds)
            peaks[n].append(peak)
    remove(out)
    print("  time; the system's unwritten data (Dirty + Writeback) as the run began")
    for n in names:
        print(f"  {n:24s} {spread(times[n], ' s')}; {spread(unwritten[n], ' MiB')}")
    for a, b in ratios:
        print(f"  {a + ' / ' + b:40s} {spread([x / y for x, y in zip(times[a], times[b])], 'x')}")
    if "widen" in times and "widen-noflush" in times:
        print(f"  {'flush cost (widen - widen-noflush)':40s} "
              f"{spread([a - b for a, b in zip(times['widen'], times['widen-noflush'])], ' s')}")
    if memory:
        for n, size in memory.items():
            print(f"  peak memory of {n}: {statistics.median(peaks[n]) / 1024:.1f} MiB, "
                  f"{statistics.median(peaks[n]) * 1024 / size:.3f} x input + output ({size / 2**20:.1f} MiB)")
    print(f"  load average at end: {load()}")
    return times


def cli_commands(cli, before, source, out, to_dd=None):
    commands = {
        "widen": [cli, "widen", "--quiet", "-d", out, source],
        "convert": [cli, "convert", "--quiet", "-d", out, source],
        "widen-noflush": ["eatmydata", cli, "widen", "--quiet", "-d", out, source],
    }
    if before:
        commands["before"] = [before, "widen", "--quiet", "-d", out, source]
    if to_dd:
        commands["dd"] = ["dd", f"if={to_dd}", f"of={out}", "bs=4M", "conv=fsync", "status=none"]
    else:
        commands["cp+sync"] = ["sh", "-c", 'cp -r "$1" "$2" && sync', "sh", source, out]
    return commands


def folder_part(title, source, out, args):
    commands = cli_commands(args.cli, args.before, source, out)
    ratios = [("widen", "cp+sync"), ("convert", "cp+sync")]
    if args.before:
        ratios.append(("before", "cp+sync"))
    measure(title, commands, out, args.rounds, [source], ratios=ratios)


def large_part(title, source, out, args, work):
    # The output's size, and a file of it in the page cache for dd.
    subprocess.run([args.cli, "widen", "--quiet", "-d", out, source], check=True)
    widened = folder_bytes(out)
    remove(out)
    subprocess.run([args.cli, "convert", "--quiet", "-d", out, source], check=True)
    converted = folder_bytes(out)
    remove(out)
    same_size = os.path.join(work, "dd-source")
    with open(same_size, "wb") as f:
        f.truncate(0)
        f.write(os.urandom(1 << 20) * (widened >> 20) + os.urandom(widened & ((1 << 20) - 1)))
    subprocess.run(["cat", same_size], stdout=subprocess.DEVNULL, check=True)
    inputs = folder_bytes(source)
    commands = cli_commands(args.cli, args.before, source, out, to_dd=same_size)
    ratios = [("widen", "dd"), ("convert", "dd")]
    if args.before:
        ratios.append(("before", "dd"))
    measure(f"{title}: {inputs} bytes in, widened {widened} bytes out, converted {converted}",
            commands, out, args.rounds, [source, same_size], ratios=ratios,
            memory={"widen": inputs + widened, "convert": inputs + converted})
    os.remove(same_size)


def dirty_part(source, out, args, work):
    other = os.path.join(work, "other-program")
    block = os.urandom(4 << 20)

    def other_program_writes(name):
        # A new file each time: unwritten data that no one has flushed yet.
        if os.path.exists(other):
            os.remove(other)
        if name.endswith("-dirty"):
            with open(other, "wb") as f:
                for _ in range(args.dirty_mib // 4):
                    f.write(block)

    copy_and_flush = 'cp -r "$1" "$2" && find "$2" -print0 | xargs -0 sync --'
    commands = {
        "widen": [args.cli, "widen", "--quiet", "-d", out, source],
        "widen-dirty": [args.cli, "widen", "--quiet", "-d", out, source],
        "cp+fsync": ["sh", "-c", copy_and_flush, "sh", source, out],
        "cp+fsync-dirty": ["sh", "-c", copy_and_flush, "sh", source, out],
    }
    ratios = [("widen-dirty", "widen"), ("cp+fsync-dirty", "cp+fsync"), ("widen", "cp+fsync")]
    if args.before:
        commands["before"] = [args.before, "widen", "--quiet", "-d", out, source]
        commands["before-dirty"] = [args.before, "widen", "--quiet", "-d", out, source]
        ratios.append(("before-dirty", "before"))
    print(f"\n(vm.dirty_background_ratio {sysctl('dirty_background_ratio')}, "
          f"vm.dirty_background_bytes {sysctl('dirty_background_bytes')}, "
          f"vm.dirty_ratio {sysctl('dirty_ratio')}, vm.dirty_expire_centisecs {sysctl('dirty_expire_centisecs')}; "
          f"nothing changed)")
    measure(f"the flat folder with {args.dirty_mib} MiB of another program's unwritten data on the same file "
            f"system (-dirty: written, new, just before the run)",
            commands, out, args.rounds, [source], before_each=other_program_writes, ratios=ratios)
    if os.path.exists(other):
        os.remove(other)


def host_part(source, out, args):
    commands = {
        "convert --to host": [args.cli, "convert", "--quiet", "-d", out, source],
        "widen": [args.cli, "widen", "--quiet", "-d", out, source],
        "convert-noflush": ["eatmydata", args.cli, "convert", "--quiet", "-d", out, source],
        "widen-noflush": ["eatmydata", args.cli, "widen", "--quiet", "-d", out, source],
    }
    measure(f"a big-endian 32-bit chunk of {folder_bytes(source)} bytes (float luac 5.1 of 32-bit PowerPC): "
            f"re-encoded to the host's layout against widened in its own",
            commands, out, args.rounds, [source],
            ratios=[("convert --to host", "widen"), ("convert-noflush", "widen-noflush")])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--before", help="an earlier tarnwick-cli, timed beside it")
    parser.add_argument("--work", default="build/bench/cli-bench")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--files", type=int, default=700)
    parser.add_argument("--many-files", type=int, default=5000)
    parser.add_argument("--constants", type=int, default=5_000_000)
    parser.add_argument("--code-mib", type=int, default=48)
    parser.add_argument("--dirty-mib", type=int, default=1024)
    parser.add_argument("--parts", default=",".join(PARTS))
    parser.add_argument("--pause", type=float, default=0, help="seconds idle before each run")
    args = parser.parse_args()
    global PAUSE
    PAUSE = args.pause
    parts = args.parts.split(",")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("GNU time is missing (bash scripts/install-deps.sh --for=bench)")
    if shutil.which("eatmydata") is None:
        sys.exit("eatmydata is missing (bash scripts/install-deps.sh --for=bench)")
    args.cli = os.path.abspath(args.cli)
    args.before = os.path.abspath(args.before) if args.before else None
    real_lua = subprocess.run(["bash", os.path.join(ROOT, "scripts", "build-real-lua.sh")],
                              capture_output=True, text=True, check=True).stdout.strip()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    out = os.path.join(work, "out")

    print(f"machine: {machine()}")
    print(f"folder: {work} on {filesystem(work)}")
    print(f"load average at start: {load()}")
    print(f"rounds: {args.rounds}, commands in rotating order; median (min-max)"
          + (f"; {args.pause:g} s idle before each run" if args.pause else ""))
    chunks = real_chunks(real_lua)
    print(f"real chunks: {len(chunks)} different ones")
    for part, count, each in (("flat", args.files, False), ("each", args.files, True),
                              ("many", args.many_files, False)):
        if part in parts or (part == "flat" and "dirty" in parts):
            source = os.path.join(work, part)
            files, size = write_tree(source, chunks, count, each)
            where = "one folder each" if each else "one folder"
            if part in parts:
                folder_part(f"{files} real chunks in {where}, {size} bytes", source, out, args)
    if "dirty" in parts:
        dirty_part(os.path.join(work, "flat"), out, args, work)
    if "numbers" in parts:
        source = os.path.join(work, "numbers")
        numbers_chunk(source, args.constants)
        large_part(f"one chunk of {args.constants} number constants", source, out, args, work)
    if "code" in parts or "host" in parts:
        source_text = os.path.join(work, "code.lua")
        code_source(source_text, args.code_mib)
        if "code" in parts:
            source = os.path.join(work, "code")
            compile_chunk(os.path.join(real_lua, "host", "51-single", "luac"), source_text, source, "code.lub")
            large_part(f"one chunk of code and strings ({args.code_mib} MiB of real Lua source)",
                       source, out, args, work)
        if "host" in parts:
            source = os.path.join(work, "be32")
            compile_chunk(os.path.join(real_lua, "be32", "51-single", "luac"), source_text, source, "code.lub",
                          runner=["qemu-ppc"])
            host_part(source, out, args)
    print(f"\nload average at end: {load()}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
