#!/usr/bin/env python3
"""The bash completion of tarnwick-cli, sourced by bash: it registers itself
for tarnwick-cli, and completes commands, each command's options, the values
of --to and --answers, and files, the words split as bash splits them (at
'=' too).

  completion.py SCRIPT WORK
"""

import os
import shutil
import subprocess
import sys

script, work = os.path.abspath(sys.argv[1]), sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "game"))
for name in ("main.lub", "menu.lub", "readme.txt"):
    open(os.path.join(work, "game", name), "w").close()
open(os.path.join(work, "moves.plan"), "w").close()

TARGETS = ["host", "like=", "endian=little", "endian=big", "int=4", "int=8", "size_t=4", "size_t=8",
           "instruction=4", "instruction=8", "number=float", "number=double", "integer=4",
           "integer=8"]

# (name, COMP_WORDS after "tarnwick-cli" as bash splits them, the last being
# completed, the replies)
CASES = [
    ("commands", [""], ["convert", "widen", "plan", "fix-header", "info", "-h", "--help", "--version"]),
    ("a command begun", ["f"], ["fix-header"]),
    ("convert's options", ["convert", "--"],
     ["--to", "--exact", "--verbose", "--in-place", "--quiet", "--help"]),
    ("info's options", ["info", "-"], ["--json", "-h", "--help"]),
    ("plan's options", ["plan", "--"], ["--offset", "--help"]),
    ("every --to value", ["convert", "--to", ""], TARGETS),
    ("--to values begun", ["convert", "--to", "e"], ["endian=little", "endian=big"]),
    ("--to FIELD= split at '='", ["convert", "--to", "number", "=", ""], ["float", "double"]),
    ("--to=VALUE split at '='", ["widen", "--to", "=", "i"],
     ["int=4", "int=8", "instruction=4", "instruction=8", "integer=4", "integer=8"]),
    ("a second field after a comma", ["convert", "--to", "endian", "=", "big,s"], ["big,size_t=4", "big,size_t=8"]),
    ("--to like=FILE", ["convert", "--to", "like", "=", "game/m"], ["game/main.lub", "game/menu.lub"]),
    ("--answers", ["widen", "--answers", "a"], ["auto", "ask"]),
    ("--answers a plan file", ["widen", "--answers", "mo"], ["moves.plan"]),
    ("-o a file", ["convert", "game/main.lub", "-o", "game/r"], ["game/readme.txt"]),
    ("-d a folder", ["convert", "-d", "g"], ["game"]),
    ("an input file", ["info", "game/me"], ["game/menu.lub"]),
    ("--offset takes a number", ["widen", "--offset", ""], []),
]

problems = []
registered = subprocess.run(["bash", "-c", 'source "$1" && complete -p tarnwick-cli', "_", script],
                            capture_output=True, text=True)
if registered.returncode != 0 or "-F _tarnwick_cli" not in registered.stdout:
    problems.append(f"complete -p tarnwick-cli: {registered.stdout.strip()!r} {registered.stderr.strip()!r}")
completing = r'''
source "$1"; shift
COMP_WORDS=(tarnwick-cli "$@"); COMP_CWORD=$#
COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
_tarnwick_cli
printf '%s\n' "${COMPREPLY[@]}"
'''
for name, words, wanted in CASES:
    ran = subprocess.run(["bash", "-c", completing, "_", script, *words], capture_output=True,
                         text=True, cwd=work)
    got = [line for line in ran.stdout.split("\n") if line]
    if ran.returncode != 0 or ran.stderr or sorted(got) != sorted(wanted):
        problems.append(f"{name}: {words} gives {got}, expected {wanted} {ran.stderr.strip()!r}")
for problem in problems:
    print("FAIL:", problem)
print(f"{len(CASES)} completions checked, {len(problems)} wrong")
sys.exit(1 if problems else 0)
