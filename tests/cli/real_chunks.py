#!/usr/bin/env python3
"""Real chunks through tarnwick-cli and back.

Each Lua source is compiled by luac5.1, narrowed to single numbers by the
tests' own narrower, and widened by tarnwick-cli. Checked for every file:
  - `widen` (answers from the chunk's structure) gives exactly what the
    narrower says a double build writes: the compiled chunk itself where every
    constant is exact as a single;
  - lua5.1 loads the result, and luac5.1 -l -l lists it as it lists the
    compiled chunk (where every constant is exact);
  - `plan` marks y exactly at the number constants, and lists exactly the
    candidates the window's scan asks about when answered by it;
  - `widen --answers PLAN` equals the window's conversion with the same
    answers (header copied), and with --fix-header equals `widen`;
  - `fix-header` on the window's conversion equals `widen`, and refuses a
    chunk in which one constant is still a single, writing nothing.
With --run, each source is also run by lua5.1 from source and from the
widened chunk, and the outputs must be the same.

  real_chunks.py --cli CLI --window-conversion HELPER --work DIR
                 [--run] [--debian PACKAGE...] [SOURCE...]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

from clirun import Cli, describe, read_file, write_file
from narrow import narrow_chunk


def debian_sources(packages):
    listed = subprocess.run(["dpkg", "-L", *packages], capture_output=True, text=True)
    if listed.returncode != 0:
        sys.exit(f"not installed: {listed.stderr.strip()} (bash scripts/install-deps.sh --for=test)")
    # The 5.1 copies; the other versions' folders hold the same libraries again.
    return sorted({p for p in listed.stdout.split() if p.startswith("/usr/share/lua/5.1/")
                   and p.endswith(".lua")})


def listing(path):
    listed = subprocess.run(["luac5.1", "-p", "-l", "-l", path], capture_output=True, text=True)
    # Functions are named by the addresses they were loaded at: numbered in
    # the order they first appear instead.
    addresses = {}
    number = lambda m: addresses.setdefault(m.group(0), f"function#{len(addresses)}")
    return listed.returncode, re.sub(r"0x[0-9a-f]{6,}", number, listed.stdout + listed.stderr)


def loads(path):
    loaded = subprocess.run(["lua5.1", "-e", "assert(loadfile(os.getenv('CHUNK')))"],
                            env={**os.environ, "CHUNK": path}, capture_output=True, text=True)
    return loaded.returncode == 0, loaded.stderr.strip()


def run_lua(path, folder):
    ran = subprocess.run(["lua5.1", path], cwd=folder, capture_output=True, timeout=60)
    return ran.returncode, ran.stdout, ran.stderr


def plan_lines(text):
    """[(offset, answer)] of a plan's lines, comments left out."""
    lines = []
    for line in text.splitlines():
        fields = line.split()
        if fields and not fields[0].startswith("#"):
            lines.append((int(fields[0], 16), fields[1]))
    return lines


class Check:
    def __init__(self):
        self.failures = []
        self.figures = {}

    def count(self, name, ok=True):
        passed, total = self.figures.get(name, (0, 0))
        self.figures[name] = (passed + bool(ok), total + 1)
        return ok

    def expect(self, name, ok, message):
        if not self.count(name, ok):
            self.failures.append(message)
        return ok


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"first difference at offset {i:#x} ({x:02x} != {y:02x}), sizes {len(a)} and {len(b)}"
    return f"sizes {len(a)} and {len(b)}"


def check_source(source, index, args, cli, check):
    folder = os.path.join(args.work, f"{index:03d}-{os.path.basename(source)[:-4]}")
    os.makedirs(folder)
    at = lambda name: os.path.join(folder, name)
    compiled = at("compiled.luac")
    built = subprocess.run(["luac5.1", "-o", compiled, source], capture_output=True, text=True)
    if not check.expect("compiled by luac5.1", built.returncode == 0,
                        f"{source}: luac5.1 failed: {built.stderr}"):
        return
    narrowed = narrow_chunk(read_file(compiled), source)
    write_file(at("single.luac"), narrowed.single)
    write_file(at("expected.luac"), narrowed.expected)
    check.figures["number constants exact as singles"] = check.figures.get("number constants exact as singles", (0, 0))
    c_exact, c_total = check.figures["number constants exact as singles"]
    check.figures["number constants exact as singles"] = (c_exact + narrowed.exact, c_total + narrowed.constants)
    all_exact = narrowed.exact == narrowed.constants

    widened = cli.run("widen", "@" + at("single.luac"), "-o", "@" + at("widened.luac"))
    if not check.expect("widened (exit 0)", widened.returncode == 0,
                        f"{source}: widen: {describe(widened)}"):
        return
    out = read_file(at("widened.luac"))
    check.expect("equal to the narrower's double chunk", out == narrowed.expected,
                 f"{source}: widen: {first_difference(out, narrowed.expected)}")
    if all_exact:
        check.expect("identical to luac5.1's chunk (every constant exact)", out == read_file(compiled),
                     f"{source}: widen differs from luac5.1's chunk: {first_difference(out, read_file(compiled))}")
        listed = listing(at("widened.luac"))
        check.expect("listed alike by luac5.1 -l -l", listed[0] == 0 and listed == listing(compiled),
                     f"{source}: luac5.1 -l -l lists the widened chunk differently")
    ok, error = loads(at("widened.luac"))
    check.expect("loaded by lua5.1", ok, f"{source}: lua5.1 does not load the widened chunk: {error}")
    if args.run:
        copy = at(os.path.basename(source))
        shutil.copy(source, copy)
        check.expect("run alike by lua5.1 (own scripts)",
                     run_lua(copy, folder) == run_lua(at("widened.luac"), folder),
                     f"{source}: lua5.1 runs the widened chunk differently from the source")

    planned = cli.run("plan", "@" + at("single.luac"))
    if not check.expect("planned (exit 0)", planned.returncode == 0, f"{source}: plan: {describe(planned)}"):
        return
    plan_text = planned.stdout.decode()
    write_file(at("plan.txt"), planned.stdout)
    lines = plan_lines(plan_text)
    yes = [o for o, a in lines if a == "y"]
    check.expect("plan marks y exactly at the number constants", yes == narrowed.tags,
                 f"{source}: plan's y offsets {yes[:5]}... are not the constants' {narrowed.tags[:5]}...")
    window = args.window.run("@" + at("single.luac"), "@" + at("plan.txt"), "@" + at("window.luac"),
                             "--asked", "@" + at("asked.txt"))
    if window.returncode != 0:
        check.expect("window conversion ran", False, f"{source}: {describe(window)}")
        return
    asked = [int(line, 16) for line in read_file(at("asked.txt")).decode().split()]
    check.expect("plan lists the window's candidates", [o for o, _ in lines] == asked,
                 f"{source}: plan lists {len(lines)} candidates, the window's scan asks {len(asked)}")

    by_plan = cli.run("widen", "@" + at("single.luac"), "--answers", "@" + at("plan.txt"),
                      "-o", "@" + at("by-plan.luac"))
    if check.expect("widen --answers PLAN (exit 0)", by_plan.returncode == 0,
                    f"{source}: widen --answers: {describe(by_plan)}"):
        a, b = read_file(at("by-plan.luac")), read_file(at("window.luac"))
        check.expect("--answers PLAN equals the window's conversion", a == b,
                     f"{source}: --answers PLAN and the window differ: {first_difference(a, b)}")
    fixed_plan = cli.run("widen", "@" + at("single.luac"), "--answers", "@" + at("plan.txt"),
                         "--fix-header", "-o", "@" + at("by-plan-fixed.luac"))
    if check.expect("widen --answers PLAN --fix-header (exit 0)", fixed_plan.returncode == 0,
                    f"{source}: widen --answers --fix-header: {describe(fixed_plan)}"):
        a = read_file(at("by-plan-fixed.luac"))
        check.expect("--answers PLAN --fix-header equals widen", a == out,
                     f"{source}: --answers PLAN --fix-header differs from widen: {first_difference(a, out)}")

    fixed = cli.run("fix-header", "@" + at("window.luac"), "-o", "@" + at("fixed.luac"))
    if check.expect("fix-header on the window's conversion (exit 0)", fixed.returncode == 0,
                    f"{source}: fix-header: {describe(fixed)}"):
        a = read_file(at("fixed.luac"))
        check.expect("fix-header equals widen", a == out,
                     f"{source}: fix-header differs from widen: {first_difference(a, out)}")
        ok, error = loads(at("fixed.luac"))
        check.expect("fix-header's chunk loaded by lua5.1", ok, f"{source}: {error}")

    if yes:
        # The window's conversion with the last constant answered No.
        kept = yes[-1]
        write_file(at("plan-one-no.txt"), "".join(
            f"0x{o:08X} {'n' if o == kept else a}\n" for o, a in lines).encode())
        made = args.window.run("@" + at("single.luac"), "@" + at("plan-one-no.txt"),
                               "@" + at("one-single.luac"))
        if made.returncode != 0:
            check.expect("window conversion ran", False, f"{source}: {describe(made)}")
            return
        refused = cli.run("fix-header", "@" + at("one-single.luac"), "-o", "@" + at("refused.luac"))
        stderr = refused.stderr.decode(errors="replace")
        # Named at its offset in the converted file, behind the earlier Yes answers' 4 bytes each.
        named = f"0x{kept + 4 * (len(yes) - 1):08X}"
        check.expect("fix-header refuses a constant still single, naming it (exit 1, no output)",
                     refused.returncode == 1 and not os.path.exists(at("refused.luac")) and named in stderr,
                     f"{source}: fix-header with one single left: {describe(refused)}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, nargs="+")
    parser.add_argument("--windows-paths", action="store_true")
    parser.add_argument("--window-conversion", required=True, nargs="+")
    parser.add_argument("--work", required=True)
    parser.add_argument("--run", action="store_true")
    parser.add_argument("--debian", nargs="*", default=[])
    parser.add_argument("--limit", type=int, default=0)
    parser.add_argument("sources", nargs="*")
    args = parser.parse_args()
    sources = list(args.sources) + (debian_sources(args.debian) if args.debian else [])
    if args.limit:
        sources = sources[:args.limit]
    if not sources:
        sys.exit("no Lua sources")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    cli = Cli(args.cli, args.windows_paths)
    args.window = Cli(args.window_conversion, args.windows_paths)
    check = Check()
    for index, source in enumerate(sources):
        check_source(source, index, args, cli, check)

    print(f"files: {len(sources)}")
    for name, (passed, total) in check.figures.items():
        print(f"  {name}: {passed}/{total}")
    for failure in check.failures[:40]:
        print("FAIL:", failure)
    if len(check.failures) > 40:
        print(f"... and {len(check.failures) - 40} more failures")
    sys.exit(1 if check.failures else 0)


if __name__ == "__main__":
    main()
