#!/usr/bin/env python3
"""tarnwick-cli convert against real builds of Lua 5.1 to 5.4.

The builds come from scripts/build-real-lua.sh (Debian's source packages
built with double, single and LUA_32BITS numbers for this machine, i386 and
PowerPC). For each version, machine and number kind, every source is compiled
by that build's luac (F), by this machine's double build (H) and by the
machine's own double build (D), and checked in three directions:
  to-host  convert F --to host: equals H byte for byte; Debian's lua5.x loads
           it and runs it with the output of the source;
  back     convert H --to like=F: equals F byte for byte; the float build
           (under qemu-ppc on PowerPC) loads and runs it alike;
  double   (other machines) convert F --to like=D: equals D; D's build runs it.
A source whose constants round on the way back (0.1, 1e300, folded values)
must have the rounding reported, by the summary's count and one --verbose line
per constant; it is left out of byte identity (its float chunk holds the
float compiler's own values) but must still load and run. An integer beyond 4
bytes refused on the way back to LUA_32BITS is expected and listed. `info`'s
line on whether stock Lua here loads a chunk must say what lua5.x does with
each build's float and double chunks. Sources
that a version does not compile are skipped and listed.

  real_lua.py --cli CLI... --work DIR [--builds DIR] [--versions 5.1 ...]
              [--machines host le32 be32] [--debian PACKAGE...] [SOURCE...]
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "cli"))
from clirun import Cli, describe  # noqa: E402

KINDS = {"5.1": ["single"], "5.2": ["single"], "5.3": ["single", "32bits"], "5.4": ["single", "32bits"]}
RUN_TIMEOUT = 60


def read(path):
    with open(path, "rb") as f:
        return f.read()


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"first difference at offset {i:#x} ({x:02x} != {y:02x}), sizes {len(a)} and {len(b)}"
    return f"sizes {len(a)} and {len(b)}"


class Builds:
    """The interpreters and compilers of scripts/build-real-lua.sh's cache."""

    def __init__(self, folder):
        self.folder = folder
        self.le32_wrapper = []
        probe = os.path.join(folder, "le32", "51-double", "lua")
        try:
            subprocess.run([probe, "-v"], capture_output=True, check=True)
        except OSError:
            # A kernel that runs no 32-bit programs: qemu-i386 does.
            self.le32_wrapper = ["qemu-i386"]

    def command(self, machine, build, program):
        path = os.path.join(self.folder, machine, build, program)
        if not os.path.exists(path):
            sys.exit(f"{path} is missing: run scripts/build-real-lua.sh")
        # qemu-ppc by name: nothing relies on binfmt.
        wrapper = {"be32": ["qemu-ppc"], "le32": self.le32_wrapper}.get(machine, [])
        return wrapper + [path]


def run(argv, folder, env=None):
    try:
        ran = subprocess.run(argv, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                             timeout=RUN_TIMEOUT, env=env)
        return ran.returncode, ran.stdout, ran.stderr
    except subprocess.TimeoutExpired:
        return "timeout", b"", b""


# Loads CHUNK (exit 3 and the loader's message when it refuses it), then runs it.
# Sources and chunks alike go through it, so their runs compare as they are.
DRIVER = ("local f, e = loadfile(os.getenv('CHUNK')) "
          "if not f then io.stderr:write(e, '\\n') os.exit(3) end f()")
NOT_LOADED = 3


def load_and_run(lua, chunk, folder):
    return run(lua + ["-e", DRIVER], folder, env={**os.environ, "CHUNK": chunk})


class Row:
    """One line of the table: files, byte-identical (of the exact ones), loaded, same output."""

    def __init__(self):
        self.files = self.exact = self.identical = self.loaded = self.same = 0
        self.rounded_files = self.rounded = self.refused = 0


class Check:
    def __init__(self, args, cli, builds):
        self.args, self.cli, self.builds = args, cli, builds
        self.rows = {}
        self.lock = threading.Lock()
        self.failures = []
        self.skipped = []
        self.refused = []
        self.memo = {}
        self.verdicts = [0, 0]

    def once(self, lua, chunk, folder):
        """load_and_run, once for each interpreter, chunk and folder."""
        key = (tuple(lua), chunk, folder)
        with self.lock:
            if key in self.memo:
                return self.memo[key]
        result = load_and_run(lua, chunk, folder)
        with self.lock:
            self.memo[key] = result
        return result

    def add(self, key, field, n=1):
        with self.lock:
            row = self.rows.setdefault(key, Row())
            setattr(row, field, getattr(row, field) + n)

    def fail(self, message):
        self.failures.append(message)

    def convert(self, source, target, out, folder):
        """(ok, constants rounded per the summary, --verbose lines, result)"""
        if target.startswith("like="):
            target = "like=" + self.cli.path(target[len("like="):])
        done = self.cli.run("convert", "@" + source, "-o", "@" + out, "--to", target, "--verbose")
        text = done.stderr.decode(errors="replace")
        summary = re.search(r"(\d+) constants? rounded", text)
        verbose = [line for line in text.splitlines() if " rounded to " in line]
        return done.returncode == 0, int(summary.group(1)) if summary else None, verbose, done

    def compile(self, folder, name, label, machine, build):
        """The chunk of `build`'s luac as folder/LABEL.luac, made once; (path, error)."""
        path = os.path.join(folder, f"{label}.luac")
        with self.lock:
            if path in self.memo:
                return self.memo[path]
        # Compiled by its bare name in its folder, so that every build stores
        # the same source name.
        code, _, err = run(self.builds.command(machine, build, "luac") + ["-o", f"{label}.luac", name], folder)
        result = (path, None) if code == 0 else \
            (None, f"{machine} {build} luac: {err.decode(errors='replace').strip()}")
        with self.lock:
            self.memo[path] = result
        return result

    def verdict(self, version, machine, kind, name, chunk_file, stock, folder):
        """info's line on whether stock Lua here loads the chunk, against lua5.x itself."""
        told = self.cli.run("info", "@" + chunk_file).stdout.decode(errors="replace")
        says = "loads" if " here loads it" in told else "refuses" if " here refuses it" in told else None
        code, _, _ = run(stock + ["-e", "os.exit(loadfile(os.getenv('CHUNK')) and 0 or 3)"], folder,
                         env={**os.environ, "CHUNK": chunk_file})
        does = "loads" if code == 0 else "refuses"
        with self.lock:
            self.verdicts[0] += says == does
            self.verdicts[1] += 1
        if says != does:
            self.fail(f"{version} {machine} {kind} info: {name}: {os.path.basename(chunk_file)}: info says "
                      f"{says!r}, lua{version} {does} it: {told.strip()!r}")

    def direction(self, key, folder, name, source, target, expected, lua, exact, source_run):
        """Converts `source` to `target`, compares with `expected` if exact (None: exact when
        nothing rounds), loads and runs it with `lua`. Returns the constants rounded, None
        when the conversion failed."""
        label = " ".join(key)
        out = os.path.join(folder, f"{key[2]}-{key[3]}.out.luac")
        ok, rounded, verbose, done = self.convert(source, target, out, folder)
        self.add(key, "files", 1)
        if not ok:
            message = done.stderr.decode(errors="replace")
            if key[2] == "32bits" and key[3] == "back" and "does not fit in 4 bytes" in message:
                self.add(key, "refused", 1)
                self.refused.append(f"{label}: {name}: {message.strip()}")
                if os.path.exists(out):
                    self.fail(f"{label}: {name}: refused, yet {out} was written")
                return None
            self.fail(f"{label}: {name}: convert --to {target}: {describe(done)}")
            return None
        if rounded is None or rounded != len(verbose):
            self.fail(f"{label}: {name}: the summary's rounded count ({rounded}) is not the "
                      f"{len(verbose)} --verbose lines")
        if exact is None:
            exact = rounded == 0
        if rounded:
            self.add(key, "rounded_files", 1)
            self.add(key, "rounded", rounded)
            if exact or key[3] != "back":
                # Widening (to host, to the double build) never rounds.
                self.fail(f"{label}: {name}: {rounded} constants rounded where every constant is exact")
        if exact:
            self.add(key, "exact", 1)
            got, want = read(out), read(expected)
            if got == want:
                self.add(key, "identical", 1)
            else:
                self.fail(f"{label}: {name}: differs from the real build's chunk: {first_difference(got, want)}")
        ran = load_and_run(lua, out, folder)
        if ran[0] == NOT_LOADED:
            self.fail(f"{label}: {name}: not loaded: {ran[2].decode(errors='replace').strip()}")
            return rounded
        self.add(key, "loaded", 1)
        if ran == source_run:
            self.add(key, "same", 1)
        elif exact or ran[0] != source_run[0]:
            # A chunk whose constants rounded must still run, with the source's exit status.
            self.fail(f"{label}: {name}: runs differently from its source: exit {ran[0]} "
                      f"(source {source_run[0]}), stdout {ran[1][:200]!r} (source {source_run[1][:200]!r}), "
                      f"stderr {ran[2][:300]!r}")
        return rounded

    def one(self, version, machine, index, source):
        """Every kind and direction of one source; returns what was skipped."""
        vv = version.replace(".", "")
        name = os.path.basename(source)
        folder = os.path.join(self.args.work, f"{version}-{machine}", f"{index:03d}-{name[:-4]}")
        os.makedirs(folder)
        shutil.copy(source, os.path.join(folder, name))
        skipped = []
        stock = [f"lua{version}"]
        double = self.builds.command(machine, f"{vv}-double", "lua")
        for kind in [k for k in KINDS[version] if k in self.args.kinds]:
            chunk = {}
            for label, m, build in [("F-" + kind, machine, f"{vv}-{kind}"), ("H", "host", f"{vv}-double"),
                                    ("D", machine, f"{vv}-double")]:
                chunk[label[0]], error = self.compile(folder, name, label, m, build)
                if error:
                    break
            if error:
                skipped.append(f"{version} {machine} {kind}: {source}: {error}")
                continue
            own = self.builds.command(machine, f"{vv}-{kind}", "lua")
            for chunk_file in [chunk["F"]] + ([chunk["D"]] if machine != "host" and kind == "single" else []):
                self.verdict(version, machine, kind, name, chunk_file, stock, folder)
            # The way back first: where it rounds nothing, every constant is
            # exact as the float build's, and every direction must give the
            # real build's chunk byte for byte.
            wanted = self.args.directions
            exact = None
            if "back" in wanted:
                back = self.direction((version, machine, kind, "back"), folder, name, chunk["H"],
                                      "like=" + chunk["F"], chunk["F"], own, None,
                                      self.once(own, name, folder))
                exact = back == 0
            if "to-host" in wanted:
                widened = self.direction((version, machine, kind, "to-host"), folder, name, chunk["F"], "host",
                                         chunk["H"], stock, exact, self.once(stock, name, folder))
                # Widening is exact: where F widened gives H, no constant of H
                # can round on the way back, so a rounding reported there is false.
                if widened is not None and exact is False and back and \
                        read(os.path.join(folder, f"{kind}-to-host.out.luac")) == read(chunk["H"]):
                    self.fail(f"{version} {machine} {kind} back: {name}: {back} constants reported "
                              f"rounded, yet every constant is exact (F widened is H)")
            if machine != "host" and "double" in wanted:
                self.direction((version, machine, kind, "double"), folder, name, chunk["F"],
                               "like=" + chunk["D"], chunk["D"], double, exact, self.once(double, name, folder))
        return skipped

    def all(self, version, machine, sources):
        with concurrent.futures.ThreadPoolExecutor(self.args.jobs) as pool:
            for skipped in pool.map(lambda item: self.one(version, machine, *item), enumerate(sources)):
                self.skipped += skipped


def debian_sources(packages, version):
    listed = subprocess.run(["dpkg", "-L", *packages], capture_output=True, text=True)
    if listed.returncode != 0:
        sys.exit(f"not installed: {listed.stderr.strip()} (bash scripts/install-deps.sh --for=reallua)")
    return sorted({p for p in listed.stdout.split()
                   if p.startswith(f"/usr/share/lua/{version}/") and p.endswith(".lua")})


def print_table(rows):
    print(f"{'version':7} {'machine':7} {'kind':6} {'direction':9} {'files':>5} {'identical':>11} "
          f"{'loaded':>6} {'same run':>8} {'rounded (files/constants)':>26} {'refused':>7}")
    for key in sorted(rows):
        r = rows[key]
        print(f"{key[0]:7} {key[1]:7} {key[2]:6} {key[3]:9} {r.files:5} {f'{r.identical}/{r.exact}':>11} "
              f"{r.loaded:6} {r.same:8} {f'{r.rounded_files}/{r.rounded}':>26} {r.refused:7}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, nargs="+")
    parser.add_argument("--windows-paths", action="store_true")
    parser.add_argument("--work", required=True)
    parser.add_argument("--builds", help="scripts/build-real-lua.sh's folder (default: run that script)")
    parser.add_argument("--versions", nargs="+", default=list(KINDS))
    parser.add_argument("--machines", nargs="+", default=["host", "le32", "be32"])
    parser.add_argument("--kinds", nargs="+", default=["single", "32bits"])
    parser.add_argument("--directions", nargs="+", default=["to-host", "back", "double"],
                        help="to-host, back, double (without back, exact means: nothing rounded)")
    parser.add_argument("--debian", nargs="*", default=[])
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()

    if not args.builds:
        script = os.path.join(HERE, "..", "..", "scripts", "build-real-lua.sh")
        built = subprocess.run(["bash", script], stdout=subprocess.PIPE, text=True)
        if built.returncode != 0:
            sys.exit("scripts/build-real-lua.sh failed")
        args.builds = built.stdout.strip().splitlines()[-1]
    builds = Builds(args.builds)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    check = Check(args, Cli(args.cli, args.windows_paths), builds)
    for version in args.versions:
        sources = list(args.sources) + (debian_sources(args.debian, version) if args.debian else [])
        if not sources:
            sys.exit("no Lua sources")
        for machine in args.machines:
            check.all(version, machine, sources)

    print_table(check.rows)
    print(f"info's load line agrees with lua5.x (float and double chunks of each build): "
          f"{check.verdicts[0]}/{check.verdicts[1]}")
    for skipped in check.skipped:
        print("skipped (does not compile):", skipped)
    for refused in check.refused:
        print("refused as expected:", refused)
    for failure in check.failures[:60]:
        print("FAIL:", failure)
    if len(check.failures) > 60:
        print(f"... and {len(check.failures) - 60} more failures")
    if not check.rows:
        print("FAIL: nothing converted")
    sys.exit(1 if check.failures or not check.rows else 0)


if __name__ == "__main__":
    main()
