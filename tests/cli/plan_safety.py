#!/usr/bin/env python3
"""The window's scan on the command line (--answers ask, plans) where it could
do harm, and what reaches the terminal:

  - a chunk whose structure reads with 8-byte numbers (luac5.1's own, and
    others) is refused by ask and by plans, with nothing written; a chunk
    the structure cannot read still gets the scan;
  - standard input with no line end (/dev/zero) ends the answers;
  - names and plan lines with control bytes are shown escaped, and a plan
    made for such a name reads back.

  plan_safety.py --work DIR --source LUA --cli CLI...
"""

import argparse
import os
import shutil
import subprocess
import sys

from clirun import Cli, describe, read_file, write_file
from convert_table import write
from luachunk import Header


class Check:
    def __init__(self):
        self.failures = []

    def row(self, name, problems, result=None):
        print(f"{'ok  ' if not problems else 'FAIL'} {name}")
        if problems:
            self.failures.append(f"{name}: {'; '.join(problems)}"
                                 + (f"\n  {describe(result)}" if result is not None else ""))


def all_yes(plan):
    """The plan with every candidate answered y: Enter at every prompt."""
    return b"".join(line.replace(b" n  #", b" y  #", 1) for line in plan.splitlines(True))


def refusal_rows(check, cli, work, source):
    base = os.path.join(work, "doubles")
    os.makedirs(base)
    luac = os.path.join(base, "luac51.lub")
    built = subprocess.run(["luac5.1", "-o", luac, source], capture_output=True, text=True)
    if built.returncode != 0:
        check.row("luac5.1 compiles the source", [built.stderr])
        return
    luac51 = read_file(luac)
    header_left = luac51[:10] + b"\x04" + luac51[11:]  # widened in the window, header kept
    single = write(Header(0x51, True, 4, 8, 4, 4))
    already = "numbers are already 8 bytes: the window's scan would break the chunk; nothing written"
    fix = "are 8 bytes already: the window's scan would break the chunk; try fix-header"
    refused = [
        ("luac5.1's chunk (8-byte numbers)", luac51, "offset 0x0000000A: " + already),
        ("5.0 doubles, big-endian", write(Header(0x50, False, 4, 4, 4, 8)), "offset 0x0000000D: " + already),
        ("5.3 doubles", write(Header(0x53, True, 4, 8, 4, 8)), already),
        ("luac5.1's chunk, header left at 4", header_left, "offset 0x0000000A: its number constants " + fix),
    ]
    enters = os.path.join(base, "enters")
    write_file(enters, b"\n" * 4000)
    for name, chunk, message in refused:
        path = os.path.join(base, "in.lub")
        write_file(path, chunk)
        write_file(os.path.join(base, "plan"), all_yes(cli.run("plan", "@" + path).stdout))
        for route in ("ask", "plan"):
            for target in (["-o", "@" + os.path.join(base, "out.lub")], ["--in-place"]):
                answers = ["--answers", "ask"] if route == "ask" else ["--answers", "@" + os.path.join(base, "plan")]
                with open(enters if route == "ask" else os.devnull, "rb") as given:
                    result = cli.run("widen", *answers, "@" + path, *target, stdin=given)
                err = result.stderr.decode(errors="replace")
                problems = []
                if result.returncode != 1:
                    problems.append(f"exit {result.returncode}")
                if read_file(path) != chunk:
                    problems.append("the input was changed")
                if os.path.exists(os.path.join(base, "out.lub")):
                    problems.append("an output was written")
                    os.remove(os.path.join(base, "out.lub"))
                if message not in err:
                    problems.append(f"stderr lacks {message!r}")
                if "--answers ask asks" in err:
                    problems.append("the scan is suggested")
                check.row(f"refused, nothing written: {route} {target[0]} on {name}", problems, result)

    # The structure cannot read it (cut short): the scan is its way, and still works.
    cut = single[:-7]
    for route in ("ask", "plan"):
        path = os.path.join(base, "cut.lub")
        write_file(path, cut)
        out = os.path.join(base, "cut.out")
        write_file(os.path.join(base, "enters"), b"n\n" * 4000)
        write_file(os.path.join(base, "plan"), cli.run("plan", "@" + path).stdout)
        answers = ["--answers", "ask"] if route == "ask" else ["--answers", "@" + os.path.join(base, "plan")]
        with open(os.path.join(base, "enters"), "rb") as given:
            result = cli.run("widen", *answers, "@" + path, "-o", "@" + out, stdin=given)
        ok = result.returncode == 0 and os.path.exists(out) and read_file(out) == cut
        check.row(f"a chunk the structure cannot read still gets the scan: {route}",
                  [] if ok else ["not converted as answered"], result)


def stdin_rows(check, cli, work):
    base = os.path.join(work, "stdin")
    os.makedirs(base)
    single = write(Header(0x51, True, 4, 8, 4, 4))
    for name in ("a.lub", "b.lub"):
        write_file(os.path.join(base, name), single)
    long = "a line of standard input is longer than 256 bytes; nothing written"
    rows = [
        # name, standard input, exit, what stderr says (None: converted)
        ("/dev/zero", None, 1, long),
        ("257 bytes and no line end", b"n" * 257, 1, long),
        ("257 bytes, then a line end", b" " * 257 + b"\n" + b"n\n" * 100, 1, long),
        ("256 spaces and a line end: Enter", b" " * 256 + b"\n" + b"n\n" * 100, 0, None),
    ]
    for name, data, status, message in rows:
        out = os.path.join(base, "out")
        shutil.rmtree(out, ignore_errors=True)
        stdin_path = "/dev/zero" if data is None else os.path.join(base, "stdin")
        if data is not None:
            write_file(stdin_path, data)
        argv = cli.command + ["widen", "--answers", "ask", "-d", cli.path(out),
                              cli.path(os.path.join(base, "a.lub")), cli.path(os.path.join(base, "b.lub"))]
        with open(stdin_path, "rb") as given:
            try:
                result = subprocess.run(argv, stdin=given, capture_output=True, timeout=20)
            except subprocess.TimeoutExpired:
                check.row(f"--answers ask, standard input {name}", ["still running after 20 s"])
                continue
        err = result.stderr.decode(errors="replace")
        written = sorted(os.listdir(out)) if os.path.isdir(out) else []
        problems = []
        if result.returncode != status:
            problems.append(f"exit {result.returncode}, expected {status}")
        if message is not None:
            # Both files fail: the answers ended for the second one too.
            if err.count(message) != 2:
                problems.append(f"{err.count(message)} files told {message!r}, expected 2")
            if written:
                problems.append(f"written: {written}")
        elif written != ["a.lub", "b.lub"]:
            problems.append(f"written: {written}")
        check.row(f"--answers ask, standard input {name}", problems, result)


def name_rows(check, cli, work):
    base = os.path.join(work, "names")
    os.makedirs(base)
    single = write(Header(0x51, True, 4, 8, 4, 4))
    names = [
        # name (str; bytes that are not UTF-8 as os.fsdecode gives them), as shown
        ("escape", "a\x1b[31mred.lub", "a\\x1b[31mred.lub"),
        ("newline", "a\nb.lub", "a\\nb.lub"),
        ("tab", "a\tb.lub", "a\\tb.lub"),
        ("delete", "a\x7f.lub", "a\\x7f.lub"),
        ("not UTF-8", os.fsdecode(b"a\xff.lub"), "a\\xff.lub"),
        ("a plan line inside", "x\n0x00000002 y\n.lub", "x\\n0x00000002 y\\n.lub"),
        ("Unicode, as it is", "Привет-λ-中文.lub", "Привет-λ-中文.lub"),
    ]

    def raw(stream):
        """Bytes that must not reach a terminal as they are (a line end aside)."""
        return [b for b in set(stream) if (b < 0x20 and b != 0x0A) or b == 0x7F or b == 0xFF]

    for label, name, shown in names:
        problems = []
        path = os.path.join(base, name)
        # An error names it.
        write_file(path, single[:-7])
        result = cli.run("widen", "@" + path, "-o", "@" + os.path.join(base, "out.lub"))
        text = (result.stdout + result.stderr).decode(errors="replace")
        if f"tarnwick-cli: {base}/{shown}: offset " not in text:
            problems.append("the error does not show the name escaped")
        if raw(result.stdout + result.stderr):
            problems.append(f"raw bytes {raw(result.stdout + result.stderr)} in the error")
        # plan's comment line shows it escaped; the plan reads back.
        write_file(path, single)
        planned = cli.run("plan", "@" + path)
        if not planned.stdout.decode(errors="replace").startswith(f"# {base}/{shown}: the candidates"):
            problems.append("plan's first line does not show the name escaped")
        if raw(planned.stdout):
            problems.append("raw bytes in the plan")
        write_file(os.path.join(base, "plan"), planned.stdout)
        auto = os.path.join(base, "auto.lub")
        widened = cli.run("widen", "@" + path, "-o", "@" + auto)
        result = cli.run("widen", "--answers", "@" + os.path.join(base, "plan"), "--fix-header", "@" + path,
                         "-o", "@" + os.path.join(base, "out.lub"))
        if result.returncode != 0 or widened.returncode != 0 \
                or read_file(os.path.join(base, "out.lub")) != read_file(auto):
            problems.append(f"the plan does not read back as auto's widening: {describe(result)}")
        # Skipped in a folder: listed escaped.
        folder = os.path.join(base, "folder")
        os.makedirs(folder)
        write_file(os.path.join(folder, name), b"not a chunk\n")
        result = cli.run("widen", "-d", "@" + os.path.join(base, "d"), "@" + folder)
        text = (result.stdout + result.stderr).decode(errors="replace")
        if f"skipped {folder}/{shown} (not a Lua chunk)" not in text or raw(result.stdout + result.stderr):
            problems.append(f"the skipped file is not listed escaped: {describe(result)}")
        for leftover in (path, folder, os.path.join(base, "d"), os.path.join(base, "out.lub"), auto):
            shutil.rmtree(leftover) if os.path.isdir(leftover) else os.remove(leftover) \
                if os.path.exists(leftover) else None
        check.row(f"a name with {label}: shown escaped in errors, plans and the skipped list; "
                  "its plan reads back", problems)

    # A plan line with control bytes, and an answer echoed from standard input.
    path = os.path.join(base, "a.lub")
    write_file(path, single)
    write_file(os.path.join(base, "bad.plan"), b"# plan\n0x10 \x1b[2J\n")
    result = cli.run("widen", "--answers", "@" + os.path.join(base, "bad.plan"), "@" + path,
                     "-o", "@" + os.path.join(base, "out.lub"))
    check.row("a plan line with ESC is quoted escaped",
              [] if result.returncode == 1 and b":2: expected y, n or c after the offset, found '\\x1b[2J'"
              in result.stderr and not raw(result.stderr) else ["not escaped"], result)
    write_file(os.path.join(base, "answers"), b"\x1b[2J\n" + b"n\n" * 100)
    with open(os.path.join(base, "answers"), "rb") as given:
        result = cli.run("widen", "--answers", "ask", "@" + path, "-o", "@" + os.path.join(base, "out.lub"),
                         stdin=given)
    prompts = result.stderr.replace(b"\r\n", b"\n")  # the prompt's own line ends, as in the window
    check.row("an answer with ESC is echoed escaped",
              [] if result.returncode == 0 and b"\\x1b[2J\n" in prompts and not raw(prompts)
              else ["not escaped"], result)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--cli", required=True, nargs="+")
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    cli = Cli(args.cli)
    check = Check()
    refusal_rows(check, cli, work, args.source)
    stdin_rows(check, cli, work)
    name_rows(check, cli, work)
    for failure in check.failures:
        print("FAIL:", failure)
    print(f"{len(check.failures)} failed")
    sys.exit(1 if check.failures else 0)


if __name__ == "__main__":
    main()
