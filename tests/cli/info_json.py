#!/usr/bin/env python3
"""info --json on real chunks: luac5.1 to luac5.4 of this machine, the 5.1
one narrowed to single numbers and each converted big-endian, and files that
are not chunks, under names with quotes, control bytes and bytes that are not
UTF-8. Each line must be one JSON object that Python's json reads, with the
same keys for every file; the layout and the counts must be what the Lua
toolchain itself says (luac -l -l), and "stock_lua_loads" what the stock lua
of the version does with the file.

  info_json.py --work DIR --cli CLI
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys

from narrow import narrow_chunk

SOURCE = b"""local function f(a) return a * 1.5 + 2 end
local function g() return function() return 0.1, 1e300 end end
local t = {0.25, 3, "s", 2^53, -0.0}
return f(t[1]) + 7, g
"""
KEYS = ["file", "kind", "version", "endianness", "int", "size_t", "instruction",
        "instruction_fields", "integer", "number_size", "number_kind", "functions",
        "number_constants", "integer_constants", "prefix_bytes", "trailing_bytes",
        "stock_lua_loads", "stock_lua_refuses", "stock_lua", "note", "error"]
VERSIONS = ["5.1", "5.2", "5.3", "5.4"]


def toolchain_counts(version, path):
    """(functions, float constants, integer constants) as luac -l -l lists them."""
    listing = subprocess.run([f"luac{version}", "-p", "-l", "-l", path], capture_output=True,
                             text=True, check=True).stdout
    functions = len(re.findall(r"^(?:main|function) <", listing, re.M))
    floats = integers = 0
    for block in re.findall(r"^constants \(\d+\) for [^\n]*\n((?:\t[^\n]*\n)*)", listing, re.M):
        for line in block.splitlines():
            fields = line.split("\t")[1:]
            if version == "5.4":  # index, type letter, value
                floats += fields[1] == "F"
                integers += fields[1] == "I"
                continue
            value = fields[1]
            if value.startswith('"') or value in ("nil", "true", "false"):
                continue
            is_float = version < "5.3" or re.search(r"[.eEni]", value)
            floats += bool(is_float)
            integers += not is_float
    return functions, floats, integers


def stock_lua_loads(version, path):
    """Whether lua5.X loads the file (loadfile, not run)."""
    ran = subprocess.run([f"lua{version}", "-e", f"assert(loadfile({json.dumps(path)}))"],
                         capture_output=True)
    return ran.returncode == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--cli", required=True, nargs="+")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    work = os.fsencode(os.path.abspath(args.work))
    source = os.path.join(work, b"s.lua")
    open(source, "wb").write(SOURCE)
    cli = [os.fsencode(c) for c in args.cli]

    # (path, version or None, expected layout fields or None, error expected)
    files = []
    for version in VERSIONS:
        path = os.path.join(work, f"luac{version}.luac".encode())
        subprocess.run([f"luac{version}", "-o", path, source], check=True)
        files.append((path, version, "stock", False))
        big = os.path.join(work, f"big \"{version}\".luac".encode())
        subprocess.run(cli + [b"convert", b"-q", b"--to", b"endian=big", path, b"-o", big], check=True)
        files.append((big, version, "big", False))
    compiled = open(os.path.join(work, b"luac5.1.luac"), "rb").read()
    singles = os.path.join(work, b"single\x1b[31m\\ \xff\xfe name.luac")
    open(singles, "wb").write(narrow_chunk(compiled, "luac5.1").single)
    files.append((singles, "5.1", "single", False))
    for name, data in ((b"notes\n.txt", b"not a chunk\n"), (b"empty.lub", b""),
                       (b"cut \xc3.luac", compiled[:40]), (b"jit.lub", b"\x1bLJ\x02\x00")):
        path = os.path.join(work, name)
        open(path, "wb").write(data)
        files.append((path, None, "jit" if name == b"jit.lub" else None, name != b"jit.lub"))
    missing = os.path.join(work, b"missing.lub")
    files.append((missing, None, None, True))

    ran = subprocess.run(cli + [b"info", b"--json"] + [p for p, *_ in files], capture_output=True)
    problems = []
    if ran.returncode != 1:
        problems.append(f"exit {ran.returncode}, expected 1 (some files are not chunks)")
    lines = ran.stdout.decode("ascii", errors="replace").split("\n")
    if lines[-1] != "":
        problems.append("the output does not end with a line end")
    lines = lines[:-1]
    if len(lines) != len(files):
        problems.append(f"{len(lines)} lines for {len(files)} files")
    for line, (path, version, shape, failing) in zip(lines, files):
        shown = repr(path)
        try:
            info = json.loads(line)
        except ValueError as error:
            problems.append(f"{shown}: not JSON ({error}): {line[:200]!r}")
            continue
        if not isinstance(info, dict) or list(info) != KEYS:
            problems.append(f"{shown}: keys {list(info) if isinstance(info, dict) else info!r}")
            continue
        if os.fsencode(info["file"]) != path:
            problems.append(f"{shown}: the name reads back as {os.fsencode(info['file'])!r}")
        if failing:
            if not isinstance(info["error"], str) or not info["error"] or info["kind"] is not None:
                problems.append(f"{shown}: no error told for a file that is not a chunk: {info}")
            continue
        if info["error"] is not None:
            problems.append(f"{shown}: an error for a chunk: {info['error']!r}")
        if shape == "jit":
            if info["kind"] != "luajit" or "LuaJIT" not in (info["note"] or ""):
                problems.append(f"{shown}: LuaJIT not named: {info}")
            continue
        numbers = 4 if shape == "single" else 8
        wanted = {"kind": "lua", "version": version,
                  "endianness": "big" if shape == "big" else "little",
                  "int": None if version == "5.4" else 4, "size_t": None if version == "5.4" else 8,
                  "instruction": 4, "instruction_fields": None,
                  "integer": 8 if version >= "5.3" else None, "number_size": numbers,
                  "number_kind": "floating-point", "prefix_bytes": 0, "trailing_bytes": 0}
        for key, value in wanted.items():
            if info[key] != value:
                problems.append(f"{shown}: {key} is {info[key]!r}, expected {value!r}")
        functions, floats, integers = toolchain_counts(version, os.fsdecode(
            path if shape == "stock" else os.path.join(work, f"luac{version}.luac".encode())))
        for key, value in (("functions", functions), ("number_constants", floats),
                           ("integer_constants", integers if version >= "5.3" else None)):
            if info[key] != value:
                problems.append(f"{shown}: {key} is {info[key]!r}, luac -l -l lists {value!r}")
        loads = stock_lua_loads(version, os.fsdecode(path))
        if info["stock_lua_loads"] is not loads or (info["stock_lua_refuses"] == []) != loads:
            problems.append(f"{shown}: stock_lua_loads {info['stock_lua_loads']}, refuses "
                            f"{info['stock_lua_refuses']}, but lua{version} "
                            f"{'loads' if loads else 'refuses'} it")
        if not info["stock_lua"].startswith(f"stock Lua {version} here "):
            problems.append(f"{shown}: stock_lua is {info['stock_lua']!r}")
    told = ran.stderr.decode(errors="replace")
    if told.count("tarnwick-cli: ") != sum(f[3] for f in files):
        problems.append(f"standard error does not name each file that is not a chunk once: {told!r}")
    for problem in problems:
        print("FAIL:", problem)
    print(f"{len(files)} files, {len(problems)} problems")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
