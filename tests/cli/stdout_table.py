"""Rows of cli_table.py for standard output: it carries only what was asked
for (the converted bytes of -o - and -o /dev/stdout, read through a pipe;
info's and plan's text), the run's report goes to standard error, and a
write that fails on standard output is told and fails the run."""

import copy
import os
import subprocess
from dataclasses import replace

import luachunk
from luachunk import Header, Num64

from convert_table import double_bits, host, tree, write

NO_SPACE = "write error: No space left on device"


def run_stdout_rows(t, cli, windows, put):
    run = cli.run
    base = t.folder("stdout")
    single = Header(0x51, False, 4, 4, 4, 4)
    doubles = Header(0x51, True, 4, 8, 4, 8)
    rounding = luachunk.Function(source=b"@r.lua\x00", code=[0x0080001E],
                                 constants=[Num64(double_bits(0.1))], lineinfo=[1])
    # Line-end bytes inside: standard output in text mode (Windows) would change them.
    main = copy.deepcopy(tree(0x51))
    main.constants.append(b"line\nend\r\n\x1a\x00")
    put(base, {"a.lub": write(single, main), "r.lub": luachunk.write_chunk(doubles, rounding)})
    a, r = "@" + os.path.join(base, "a.lub"), "@" + os.path.join(base, "r.lub")
    outputs = ["-"] if windows else ["-", "/dev/stdout"]
    rows = [
        ("convert", ["convert", a], write(host(0x51, windows), main), "converted 1, skipped 0, failed 0"),
        ("widen", ["widen", a], write(replace(single, number_size=8), main), "constants widened"),
        ("convert --verbose (the rounded constant listed)",
         ["convert", "--verbose", "--to", "number=float", r], None, "0.1 rounded to"),
    ]
    for name, args, wanted, told in rows:
        problems = []
        file_path = os.path.join(base, "file.out")
        by_file = run(*args, "-o", "@" + file_path)
        written = open(file_path, "rb").read() if os.path.exists(file_path) else None
        if by_file.returncode != 0 or written is None or (wanted is not None and written != wanted):
            problems.append(f"-o FILE: exit {by_file.returncode}, "
                            f"{'wrong bytes' if written else 'nothing written'}")
        if by_file.stdout:
            problems.append(f"-o FILE: standard output not empty: {by_file.stdout[:80]!r}")
        if told.encode() not in by_file.stderr:
            problems.append(f"-o FILE: {told!r} not on standard error")
        for output in outputs:
            piped = run(*args, "-o", output, cwd=base)
            if piped.returncode != 0 or piped.stdout != written:
                problems.append(f"-o {output}: exit {piped.returncode}, {len(piped.stdout)} bytes "
                                f"on standard output, -o FILE wrote {len(written or b'')}")
            if told.encode() not in piped.stderr:
                problems.append(f"-o {output}: {told!r} not on standard error")
        quiet = run(*args, "-q", "-o", "-", cwd=base)
        if quiet.returncode != 0 or quiet.stdout != written or quiet.stderr:
            problems.append(f"-q -o -: exit {quiet.returncode}, stderr {quiet.stderr[:80]!r}")
        if os.path.exists(os.path.join(base, "-")):
            problems.append("-o - made a file named '-'")
        os.remove(file_path) if os.path.exists(file_path) else None
        t.verdict(f"{name} -o - and -o /dev/stdout through a pipe: the bytes of -o FILE on "
                  "standard output, the summary on standard error", problems)

    t.row("-o - on a folder: refused, nothing on standard output", run("convert", "@" + base, "-o", "-"),
          1, None, {}, stderr_has=["is a folder"])
    if windows:
        return
    # /dev/full: every write fails with ENOSPC.
    plan_path = os.path.join(base, "a.plan")
    with open(plan_path, "wb") as f:
        f.write(run("plan", a).stdout)
    for name, args, also in (
            ("info", ["info", a], []),
            ("info --json", ["info", "--json", a], []),
            ("plan", ["plan", a], []),
            ("--help", ["--help"], []),
            ("--version", ["--version"], []),
            ("convert -o -", ["convert", a, "-o", "-"], ["a.lub: " + NO_SPACE, "failed 1"]),
            ("widen --answers PLAN -o -", ["widen", "--answers", "@" + plan_path, a, "-o", "-"],
             ["a.lub: " + NO_SPACE, "failed 1"])):
        with open("/dev/full", "wb") as full:
            result = run(*args, stdout=full, cwd=base)
        t.row(f"{name} > /dev/full: the system's reason on standard error, exit 1", result, 1, None,
              {}, stderr_has=[NO_SPACE, *also])
        told = result.stderr.decode(errors="replace").count("write error")
        if told != 1:
            t.failures.append(f"{name} > /dev/full: the write error told {told} times")
