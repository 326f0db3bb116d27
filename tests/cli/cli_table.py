#!/usr/bin/env python3
"""tarnwick-cli on chunks built here: every layout, folders, names, failures.

The same table runs natively and, with --windows-paths and a Wine wrapper,
on tarnwick-cli.exe. Each row builds its inputs, runs the program once and
compares the whole output folder with what it must hold.

  cli_table.py --work DIR [--windows-paths] [--wildcards] --cli CLI...
"""

import argparse
import itertools
import os
import shutil
import sys

import luachunk
from clirun import Cli, describe
from convert_table import run_convert_rows
from luachunk import Function, Header, Num32, single_bits
from stdout_table import run_stdout_rows

SIGNALLING_NAN = 0x7F800001       # a stray tag can form one as easily as any value
QUIET_NAN_PAYLOAD = 0xFFC12345
TAG_BYTES = 0x03030303           # a single whose bytes are all number tags


def sample_tree(version):
    """A main chunk with a nested function holding one, constants of every kind
    (strings with bytes 0 and 3 inside), an empty function, debug information."""
    boolean = [True, False] if version == 0x51 else []
    inner = Function(source=None, line_defined=3, last_line_defined=5, numparams=1,
                     code=[0x00000001, 0x0080001E], constants=[Num32(single_bits(0.25)), b"x\x00"],
                     lineinfo=[4, 5], locals=[(b"z\x00", 0, 2)], upvalues=[b"up\x00"], nups=1)
    empty = Function(line_defined=7, last_line_defined=7, code=[0x0080001E], lineinfo=[7])
    middle = Function(line_defined=2, last_line_defined=9,
                      code=[0x00000024, 0x0000001E],
                      constants=[Num32(single_bits(-1.5)), None, *boolean, Num32(TAG_BYTES)],
                      functions=[inner, empty], lineinfo=[2, 9])
    main = Function(source=b"@table.lua\x00", code=[0x00000001, 0x00004041, 0x0080001E],
                    constants=[Num32(single_bits(1.5)), None, *boolean,
                               b"a\x00b\x03c\x03\x00", Num32(SIGNALLING_NAN),
                               Num32(QUIET_NAN_PAYLOAD), Num32(0xFF800000), Num32(0x80000000),
                               Num32(single_bits(16777216.0)), Num32(TAG_BYTES)],
                    functions=[middle], lineinfo=[1, 1, 10],
                    locals=[(b"t\x00", 0, 3)], is_vararg=2)
    return main


def layouts():
    for version, little, int_size, size_t_size, instr_size in itertools.product(
            (0x50, 0x51), (True, False), (4, 8), (4, 8), (4, 8)):
        name = (f"{version >> 4}.{version & 15}-{'le' if little else 'be'}"
                f"-int{int_size}-size{size_t_size}-instr{instr_size}")
        yield name, Header(version, little, int_size, size_t_size, instr_size, 4)


def chunk_pair(header, tree=None):
    """(single chunk, the double chunk that widening it must give)."""
    tree = tree or sample_tree(header.version)
    return (luachunk.write_chunk(header, tree),
            luachunk.write_chunk(luachunk.with_number_size(header, 8), tree))


LUAC51 = Header(0x51, True, 4, 8, 4, 4)


def files_below(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return found


class Table:
    def __init__(self, cli, work):
        self.cli, self.work = cli, work
        self.failures = []
        self.rows = 0

    def folder(self, name):
        path = os.path.join(self.work, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def row(self, name, result, expect_exit, folder, expected_files, stderr_has=(), stdout_has=()):
        """Checks a run: its exit status, every file in `folder`, and words in its output."""
        problems = []
        if result.returncode != expect_exit:
            problems.append(f"exit {result.returncode}, expected {expect_exit}")
        if folder is not None:
            found = files_below(folder)
            for path in sorted(set(found) | set(expected_files)):
                if path not in found:
                    problems.append(f"missing {path}")
                elif path not in expected_files:
                    problems.append(f"unexpected {path}")
                elif found[path] != expected_files[path]:
                    problems.append(f"wrong bytes in {path}")
        # (Windows writes its text output with CR LF line ends.)
        err, out = ((stream or b"").decode(errors="replace").replace("\r\n", "\n")
                    for stream in (result.stderr, result.stdout))
        problems += [f"stderr lacks {w!r}" for w in stderr_has if w not in err]
        problems += [f"stdout lacks {w!r}" for w in stdout_has if w not in out]
        self.verdict(name, problems + ([describe(result)] if problems else []))

    def verdict(self, name, problems):
        """Prints and records a row made of several runs."""
        self.rows += 1
        print(f"{'ok  ' if not problems else 'FAIL'} {name}")
        if problems:
            self.failures.append(f"{name}: {'; '.join(problems[:8])}")

    def finish(self):
        """Lists the failed rows, counts the rows, and exits 1 if any failed."""
        for failure in self.failures:
            print("FAIL:", failure)
        print(f"{self.rows} rows, {len(self.failures)} failed")
        sys.exit(1 if self.failures else 0)


def put(folder, files):
    for path, data in files.items():
        full = os.path.join(folder, *path.split("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


def run_table(cli, work, wildcards, big_endian_plans=False):
    t = Table(cli, work)
    run = cli.run

    # Every layout in one folder run: each output at its relative path, the
    # text file beside them listed as skipped and not written.
    base = t.folder("layouts")
    inputs, wanted = {}, {}
    for name, header in layouts():
        single, double = chunk_pair(header)
        inputs[f"{name}.lub"] = single
        wanted[f"{name}.lub"] = double
    inputs["readme.txt"] = b"not a chunk\n"
    put(os.path.join(base, "in"), inputs)
    out = os.path.join(base, "out")
    result = run("widen", "-d", "@" + out, "@" + os.path.join(base, "in"))
    # A folder's files go below OUTDIR at their path below the folder named.
    t.row("widen -d: 5.0 and 5.1, both byte orders, int, size_t and instructions of 4 and 8 bytes",
          result, 0, out, wanted)
    if "readme.txt" not in (result.stdout + result.stderr).decode(errors="replace"):
        t.failures.append("widen -d: the file that is not a chunk is not listed as skipped")

    # plan on every layout: y exactly at the number constants; with those
    # answers and --fix-header, little-endian chunks become what auto makes.
    # (The window's conversion reads a single little-endian, so big-endian
    # chunks are left to the row below.)
    base = t.folder("plans")
    problems = []
    for name, header in layouts():
        tags = []
        single = luachunk.write_chunk(header, sample_tree(header.version), tags)
        _, double = chunk_pair(header)
        put(base, {f"{name}.lub": single})
        planned = run("plan", "@" + os.path.join(base, f"{name}.lub"))
        yes = [int(line.split()[0], 16) for line in planned.stdout.decode().splitlines()
               if line.strip() and not line.startswith("#") and line.split()[1] == "y"]
        if planned.returncode != 0 or yes != tags:
            problems.append(f"{name}: plan marks y at {yes}, the constants are at {tags}")
            continue
        if not header.little and not big_endian_plans:
            continue
        with open(os.path.join(base, f"{name}.plan"), "wb") as f:
            f.write(planned.stdout)
        result = run("widen", "@" + os.path.join(base, f"{name}.lub"),
                     "--answers", "@" + os.path.join(base, f"{name}.plan"), "--fix-header",
                     "-o", "@" + os.path.join(base, f"{name}.out"))
        out_path = os.path.join(base, f"{name}.out")
        written = open(out_path, "rb").read() if os.path.exists(out_path) else None
        if header.little and written != double:
            problems.append(f"{name}: widen --answers PLAN --fix-header: "
                            f"{'wrong numbers' if written else 'nothing written'}, exit {result.returncode}")
        # Big-endian: the window's scan writes little-endian numbers, so the
        # header must not be fixed over them: refused, nothing written, auto named.
        if not header.little and (result.returncode != 1 or written is not None
                                  or b"--answers auto" not in result.stderr):
            problems.append(f"{name}: widen --answers PLAN --fix-header is not refused: "
                            f"{'written' if written else 'nothing written'}, exit {result.returncode}, "
                            f"stderr {result.stderr.decode(errors='replace').strip()!r}")
        if not header.little:
            # The same with the terminal's answers: refused before any prompt.
            answers = os.path.join(base, f"{name}.answers")
            with open(answers, "wb") as f:
                f.write(b"y\n" * (4 * len(yes) + 16))
            asked_path = os.path.join(base, f"{name}.asked")
            with open(answers, "rb") as given:
                asked = run("widen", "@" + os.path.join(base, f"{name}.lub"), "--answers", "ask",
                            "--fix-header", "-o", "@" + asked_path, stdin=given)
            if asked.returncode != 1 or os.path.exists(asked_path) \
                    or b"--answers auto" not in asked.stderr:
                problems.append(f"{name}: widen --answers ask --fix-header is not refused: "
                                f"exit {asked.returncode}, stderr "
                                f"{asked.stderr.decode(errors='replace').strip()[-200:]!r}")
    rows = "big-endian layouts: widen --answers PLAN --fix-header is refused" \
        if big_endian_plans else "plan marks the constants on every layout; little-endian ones " \
        "widened by it with --fix-header as auto does"
    t.verdict(rows, problems)
    if big_endian_plans:
        return t

    # One file with -o, big-endian 32-bit 5.1; and 5.0 the same.
    for name, header in (("5.1 big-endian 32-bit", Header(0x51, False, 4, 4, 4, 4)),
                         ("5.0 little-endian, 8-byte instructions", Header(0x50, True, 4, 8, 8, 4))):
        base = t.folder("one-" + name.split()[0])
        single, double = chunk_pair(header)
        put(base, {"a.luac": single})
        result = run("widen", "@" + os.path.join(base, "a.luac"), "-o", "@" + os.path.join(base, "b.luac"))
        t.row(f"widen IN -o OUT: {name}", result, 0, base, {"a.luac": single, "b.luac": double})

    # Subfolders keep their relative paths; a chunk of 5.1 named .txt is still a chunk.
    base = t.folder("nested")
    single, double = chunk_pair(LUAC51)
    put(os.path.join(base, "game"), {"scripts/ai/boss.lub": single, "scripts/ui.txt": single,
                                     "data/notes.txt": b"notes"})
    out = os.path.join(base, "out")
    result = run("widen", "-d", "@" + out, "@" + os.path.join(base, "game"))
    t.row("widen -d: subfolders kept, chunks found by signature not name", result, 0, out,
          {"scripts/ai/boss.lub": double, "scripts/ui.txt": double})

    # Names outside ASCII, in and out.
    base = t.folder("names")
    put(base, {"Привет-λ-中文.lub": single})
    result = run("widen", "@" + os.path.join(base, "Привет-λ-中文.lub"),
                 "-o", "@" + os.path.join(base, "вывод-😀.lub"))
    t.row("widen IN -o OUT: Cyrillic, Greek, CJK and an emoji in the names", result, 0, base,
          {"Привет-λ-中文.lub": single, "вывод-😀.lub": double})

    if wildcards:
        base = t.folder("wildcards")
        put(base, {"in/a.lub": single, "in/b.lub": single, "in/c.dat": single})
        out = os.path.join(base, "out")
        result = cli.run("widen", "-d", "@" + out, cli.path(os.path.join(base, "in")) + "\\*.lub")
        t.row("widen -d OUT in\\*.lub: the program expands the wildcard", result, 0, out,
              {"a.lub": double, "b.lub": double})

    # Files it cannot read: one line each naming the file, the hint to use
    # ask only where the window's scan can help (a 5.1 chunk of singles that
    # does not read); the others still converted; exit 1; nothing written for
    # them. A chunk already double is copied, bytes after the chunk are
    # copied with a warning.
    base = t.folder("failures")
    header, tree = LUAC51, sample_tree(0x51)
    good_single, good_double = chunk_pair(header, tree)
    bad = {
        "truncated.lub": good_single[:len(good_single) // 2],
        "integers.lub": good_single[:11] + b"\x01" + good_single[12:],
        "version52.lub": good_single[:4] + b"\x52" + good_single[5:],
    }
    hinted = {"truncated.lub"}
    put(os.path.join(base, "in"), {"good.lub": good_single, "doubles.lub": good_double,
                                   "trailing.lub": good_single + b"\x00", **bad})
    out = os.path.join(base, "out")
    names = [os.path.join(base, "in", n) for n in ["good.lub", "doubles.lub", "trailing.lub", *bad]]
    result = run("widen", "-d", "@" + out, *["@" + n for n in names])
    t.row("widen -d: truncated, integer, other version refused; the good file converted, the "
          "double one copied, the one with a byte after the chunk converted with a warning",
          result, 1, out, {"good.lub": good_double, "doubles.lub": good_double,
                           "trailing.lub": good_double + b"\x00"},
          stderr_has=[*bad, "--answers ask", "trailing.lub: warning: 1 byte after the main function",
                      "converted 2, copied 1 already in the layout, skipped 0, failed 3"])
    for name in bad:
        lines = [l for l in result.stderr.decode(errors="replace").splitlines() if name in l]
        if len(lines) != 1:
            t.failures.append(f"refused {name}: {len(lines)} lines name it, expected one")
        elif ("(the structure does not read it; --answers ask" in lines[0]) != (name in hinted):
            t.failures.append(f"refused {name}: the hint to use ask is wrongly "
                              f"{'shown' if name not in hinted else 'missing'}")

    # Overwriting its own input: refused, and the input kept; --in-place does it.
    base = t.folder("in-place")
    put(base, {"a.lub": good_single})
    path = "@" + os.path.join(base, "a.lub")
    result = run("widen", path, "-o", path)
    t.row("widen IN -o IN: refused, the input unchanged", result, 1, base, {"a.lub": good_single})
    result = run("widen", path, "-o", path, "--in-place")
    t.row("widen IN -o IN --in-place: widened in place", result, 0, base, {"a.lub": good_double})

    # The command line itself.
    base = t.folder("usage")
    put(base, {"a.lub": good_single})
    for name, args in (("no command", []), ("unknown command", ["shrink", "@" + base + "/a.lub"]),
                       ("unknown option", ["widen", "--frobnicate", "@" + base + "/a.lub"]),
                       ("widen without -o or -d", ["widen", "@" + base + "/a.lub"]),
                       ("-o with two inputs", ["widen", "@" + base + "/a.lub", "@" + base + "/a.lub",
                                               "-o", "@" + base + "/b.lub"])):
        t.row(f"usage error, exit 2: {name}", run(*args), 2, base, {"a.lub": good_single})
    t.row("--help: on standard output, exit 0", run("--help"), 0, base, {"a.lub": good_single},
          stdout_has=["widen", "plan", "fix-header", "info", "--answers"])
    t.row("--version: exit 0", run("--version"), 0, base, {"a.lub": good_single}, stdout_has=["tarnwick-cli"])
    t.row("info: version, byte order and widths", run("info", "@" + base + "/a.lub"), 0, base,
          {"a.lub": good_single}, stdout_has=["Lua 5.1", "little-endian", "10 number constants"])
    run_convert_rows(t, cli, cli.windows_paths, put)
    run_stdout_rows(t, cli, cli.windows_paths, put)
    return t


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--windows-paths", action="store_true")
    parser.add_argument("--wildcards", action="store_true")
    parser.add_argument("--big-endian-plans", action="store_true",
                        help="only the row of plans on big-endian chunks")
    parser.add_argument("--cli", required=True, nargs="+")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    table = run_table(Cli(args.cli, args.windows_paths), args.work, args.wildcards,
                      args.big_endian_plans)
    table.finish()


if __name__ == "__main__":
    main()
