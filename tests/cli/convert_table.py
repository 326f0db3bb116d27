"""Rows of cli_table.py for `convert`, `widen --to` and `info` on every Lua
version: the expected bytes are the tests' own model (luachunk) written in the
target layout, never the program's output."""

import copy
import os
import struct
from dataclasses import replace

import luachunk
from luachunk import Function, Header, Int, Num32, Num64, single_bits


def double_bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def new_tree(version):
    """A 5.2 to 5.4 main function with a nested one: constants of every kind
    (floats, integers in 5.3 and 5.4, booleans, strings with bytes 0 and 3, a
    long string), upvalues and debug information."""
    ints = [Int(-3), Int(65536), Int(2**31 - 1)] if version >= 0x53 else []
    ret = 0x0080001F if version == 0x52 else 0x00800026
    inner = Function(line_defined=3, last_line_defined=5, numparams=1, code=[ret],
                     constants=[Num32(single_bits(0.25)), b"x", *ints[:1]], lineinfo=[4],
                     locals=[(b"z", 0, 1)], upvalues=[b"up"], upvalue_descs=[(1, 0, 0)],
                     abslineinfo=[(0, 4)] if version == 0x54 else [])
    return Function(source=b"@table.lua", code=[0x00000001, ret],
                    constants=[Num32(single_bits(1.5)), None, True, False, b"a\x00b\x03c",
                               b"L" * 50, Num32(single_bits(-0.0)), *ints,
                               Num32(single_bits(16777216.0))],
                    functions=[inner], lineinfo=[1, 1], locals=[(b"t", 0, 1)],
                    upvalues=[b"_ENV"], upvalue_descs=[(1, 0, 0)], is_vararg=1, nups=1)


def old_tree(version):
    inner = Function(line_defined=3, last_line_defined=5, numparams=1, code=[0x0080001E],
                     constants=[Num32(single_bits(0.25)), b"x\x00"], lineinfo=[4],
                     upvalues=[b"up\x00"], nups=1)
    return Function(source=b"@table.lua\x00", code=[0x00000001, 0x0080001E],
                    constants=[Num32(single_bits(1.5)), None, *([True] if version == 0x51 else []),
                               b"a\x00b\x03c\x00", Num32(single_bits(-0.0))],
                    functions=[inner], lineinfo=[1, 1], locals=[(b"t\x00", 0, 1)])


def tree(version):
    return old_tree(version) if version < 0x52 else new_tree(version)


def host(version, windows):
    """HostLayout: a stock 64-bit build here (5.0's Instruction is an unsigned
    long: 8 bytes on Linux, 4 on Windows)."""
    instruction = 4 if version != 0x50 or windows else 8
    return Header(version, True, 4, 8, instruction, 8, integer_size=8)


def layouts():
    """(name, header): for each version both byte orders, 32- and 64-bit
    sizes, float and double numbers, and 5.3/5.4's LUA_32BITS."""
    for version in (0x50, 0x51, 0x52, 0x53, 0x54):
        vname = f"{version >> 4}{version & 15}"
        shapes = [("le64", True, 4, 8), ("be32", False, 4, 4), ("le32", True, 4, 4)]
        if version in (0x51, 0x52, 0x53):
            shapes.append(("be-int8", False, 8, 8))
        for shape, little, int_size, size_t_size in shapes:
            instruction = 8 if version == 0x50 and size_t_size == 8 else 4
            kinds = [("single", 4, 8), ("double", 8, 8)]
            if version >= 0x53:
                kinds.append(("32bits", 4, 4))
            for kind, number, integer in kinds:
                yield (f"{vname}-{kind}-{shape}",
                       Header(version, little, int_size, size_t_size, instruction, number,
                              integer_size=integer))


def write(header, main=None, tags=None):
    return luachunk.write_chunk(header, main or tree(header.version), tags)


def same_bytes(header, other):
    """Whether two layouts write the same bytes (5.4 has no int or size_t)."""
    if header.version == 0x54:
        header = replace(header, int_size=4, size_t_size=8)
        other = replace(other, int_size=4, size_t_size=8)
    if header.version < 0x53:
        header = replace(header, integer_size=8)
        other = replace(other, integer_size=8)
    return header == other


def run_convert_rows(t, cli, windows, put):
    run = cli.run

    # convert --to host (the default) on every layout in one folder run; the
    # chunks already in the host layout are copied and counted so, exit 0.
    base = t.folder("convert-host")
    inputs, wanted, copied = {}, {}, 0
    for name, header in layouts():
        inputs[f"{name}.luac"] = write(header)
        wanted[f"{name}.luac"] = write(host(header.version, windows))
        copied += same_bytes(header, host(header.version, windows))
    put(os.path.join(base, "in"), inputs)
    out = os.path.join(base, "out")
    result = run("convert", "-d", "@" + out, "@" + os.path.join(base, "in"))
    t.row("convert -d: every version and layout to the host's; those already in it copied, exit 0",
          result, 0, out, wanted,
          stderr_has=[f"converted {len(inputs) - copied}, copied {copied} already in the layout, "
                      "skipped 0, failed 0, 0 constants rounded"])

    # The way back: each host chunk converted --to like= the chunk of a layout
    # gives that chunk.
    problems = []
    for name, header in layouts():
        if same_bytes(header, host(header.version, windows)):
            continue
        back = os.path.join(base, f"back-{name}.luac")
        result = run("convert", "-q", "--to", "like=" + cli.path(os.path.join(base, "in", f"{name}.luac")),
                     "@" + os.path.join(out, f"{name}.luac"), "-o", "@" + back)
        if result.returncode != 0 or not os.path.exists(back) or open(back, "rb").read() != inputs[f"{name}.luac"]:
            problems.append(f"{name}: exit {result.returncode}, "
                            f"{'wrong bytes' if os.path.exists(back) else 'nothing written'}, "
                            f"{result.stderr.decode(errors='replace').strip()!r}")
    t.verdict("convert --to like=FILE: every layout back from the host's, byte for byte", problems)

    # like= a chunk of another version fails that file, naming both versions.
    result = run("convert", "--to", "like=" + cli.path(os.path.join(base, "in", "53-single-be32.luac")),
                 "@" + os.path.join(base, "in", "51-single-be32.luac"), "-o", "@" + os.path.join(base, "x"))
    t.row("convert --to like= a chunk of another version: that file fails", result, 1, None, {},
          stderr_has=["Lua 5.1", "Lua 5.3", "same version"])
    t.row("... and nothing is written", result, 1, base, {**{f"in/{n}": b for n, b in inputs.items()},
          **{f"out/{n}": b for n, b in wanted.items()},
          **{f"back-{n}": b for n, b in inputs.items()
             if os.path.exists(os.path.join(base, f"back-{n}"))}})

    # FIELD=VALUE: the fields named change, the others keep the input's value;
    # fields a version lacks are ignored.
    base = t.folder("convert-fields")
    field_rows = [
        ("51 big-endian, 32-bit sizes, floats", Header(0x51, True, 4, 8, 4, 8),
         "endian=big,size_t=4,number=float", Header(0x51, False, 4, 4, 4, 4)),
        ("50 8-byte int and instructions", Header(0x50, False, 4, 4, 4, 4),
         "int=8,instruction=8", Header(0x50, False, 8, 4, 8, 4)),
        ("52 int 8, number kept", Header(0x52, True, 4, 8, 4, 4), "int=8",
         Header(0x52, True, 8, 8, 4, 4)),
        ("53 LUA_32BITS from stock", Header(0x53, True, 4, 8, 4, 8, integer_size=8),
         "number=float,integer=4,size_t=4", Header(0x53, True, 4, 4, 4, 4, integer_size=4)),
        ("54 int and size_t ignored", Header(0x54, True, 4, 8, 4, 8, integer_size=8),
         "int=8,size_t=4,endian=big,integer=4", Header(0x54, False, 4, 8, 4, 8, integer_size=4)),
        ("51 integer ignored before 5.3", Header(0x51, True, 4, 8, 4, 4), "integer=4,number=double",
         Header(0x51, True, 4, 8, 4, 8)),
    ]
    for i, (name, source, target, expected) in enumerate(field_rows):
        put(base, {f"{i}.in": write(source)})
        result = run("convert", "--to", target, "@" + os.path.join(base, f"{i}.in"),
                     "-o", "@" + os.path.join(base, f"{i}.out"))
        t.row(f"convert --to {target}: {name}", result, 0, None, {})
        got = os.path.join(base, f"{i}.out")
        if not os.path.exists(got) or open(got, "rb").read() != write(expected):
            t.failures.append(f"convert --to {target}: {name}: wrong bytes")

    # widen --to: the target with numbers (and 5.3/5.4 integers) made 8 bytes.
    for name, source, target, expected in (
            ("51 console chunk to host", Header(0x51, False, 4, 4, 4, 4), "host",
             host(0x51, windows)),
            ("53 LUA_32BITS, big-endian kept", Header(0x53, False, 4, 4, 4, 4, integer_size=4),
             "size_t=8", Header(0x53, False, 4, 8, 4, 8, integer_size=8))):
        put(base, {"w.in": write(source)})
        result = run("widen", "--to", target, "@" + os.path.join(base, "w.in"),
                     "-o", "@" + os.path.join(base, "w.out"))
        t.row(f"widen --to {target}: {name}", result, 0, None, {})
        got = os.path.join(base, "w.out")
        if not os.path.exists(got) or open(got, "rb").read() != write(expected):
            t.failures.append(f"widen --to {target}: {name}: wrong bytes")
        os.remove(got) if os.path.exists(got) else None
    # widen without --to widens 5.2 to 5.4 too, all else kept.
    source = Header(0x54, False, 4, 8, 4, 4, integer_size=4)
    put(base, {"w54.in": write(source)})
    result = run("widen", "@" + os.path.join(base, "w54.in"), "-o", "@" + os.path.join(base, "w54.out"))
    t.row("widen: a big-endian LUA_32BITS 5.4 chunk, numbers and integers to 8 bytes", result, 0, None,
          {}, stderr_has=["constants widened 8"])
    if open(os.path.join(base, "w54.out"), "rb").read() != write(replace(source, number_size=8, integer_size=8)):
        t.failures.append("widen on 5.4: wrong bytes")

    rounding_rows(t, cli, put)
    odd_file_rows(t, cli, windows, put)
    hint_rows(t, cli, put)
    info_rows(t, cli, put)


def rounding_rows(t, cli, put):
    run = cli.run
    base = t.folder("rounding")
    main = Function(source=b"@r.lua\x00", code=[0x0080001E],
                    constants=[Num64(double_bits(0.1)), Num64(double_bits(0.5)),
                               Num64(double_bits(1e300)), b"s\x00", Num64(double_bits(-2.5))],
                    lineinfo=[1])
    double = Header(0x51, True, 4, 8, 4, 8)
    tags = []
    chunk = luachunk.write_chunk(double, main, tags)
    narrowed = copy.deepcopy(main)
    luachunk.narrow(narrowed)
    expected = luachunk.write_chunk(replace(double, number_size=4), narrowed)
    put(base, {"r.luac": chunk})
    src, out = "@" + os.path.join(base, "r.luac"), "@" + os.path.join(base, "f.luac")
    result = run("convert", "--to", "number=float", src, "-o", out)
    t.row("convert --to number=float: two constants rounded (one beyond the float range), counted",
          result, 0, base, {"r.luac": chunk, "f.luac": expected},
          stderr_has=["converted 1, skipped 0, failed 0, 2 constants rounded"])
    result = run("convert", "--verbose", "--to", "number=float", src, "-o", out)
    t.row("convert --verbose: each rounded constant with its file, offset, value before and after",
          result, 0, None, {},
          stderr_has=[f"r.luac: offset 0x{tags[0]:08X}: 0.1 rounded to 0.10000000149011612",
                      f"r.luac: offset 0x{tags[2]:08X}: 1e+300 rounded to inf"])
    if b"0.5 rounded" in result.stderr or b"-2.5" in result.stderr:
        t.failures.append("convert --verbose lists a constant that is exact")
    os.remove(os.path.join(base, "f.luac"))
    result = run("convert", "--exact", "--to", "number=float", src, "-o", out)
    t.row("convert --exact: a constant that would round fails the file, nothing written", result, 1,
          base, {"r.luac": chunk}, stderr_has=[f"offset 0x{tags[0]:08X}", "0.1"])
    # Exact constants only: --exact converts.
    exact = Function(code=[0x0080001E], constants=[Num64(double_bits(0.5))])
    put(base, {"e.luac": luachunk.write_chunk(double, exact)})
    result = run("convert", "--exact", "--to", "number=float", "@" + os.path.join(base, "e.luac"),
                 "-o", "@" + os.path.join(base, "e.out"))
    t.row("convert --exact: every constant exact, converted", result, 0, None, {},
          stderr_has=["0 constants rounded"])

    # A value that does not fit fails the file naming the constant.
    h53 = Header(0x53, True, 4, 8, 4, 8, integer_size=8)
    big = Function(source=b"@i.lua", code=[0x00800026], constants=[Int(7), Int(2**40)],
                   upvalue_descs=[(1, 0)], nups=1)
    put(base, {"i.luac": luachunk.write_chunk(h53, big)})
    result = run("convert", "--to", "integer=4", "@" + os.path.join(base, "i.luac"),
                 "-o", "@" + os.path.join(base, "i.out"))
    t.row("convert --to integer=4: an integer beyond 4 bytes fails the file, naming it", result, 1,
          None, {}, stderr_has=["1099511627776"])
    if os.path.exists(os.path.join(base, "i.out")):
        t.failures.append("convert --to integer=4: written although an integer does not fit")
    long_string = Function(source=b"@" + b"s" * 70000 + b"\x00", code=[0x0080001E])
    put(base, {"s.luac": luachunk.write_chunk(double, long_string)})
    result = run("convert", "--to", "size_t=4", "@" + os.path.join(base, "s.luac"),
                 "-o", "@" + os.path.join(base, "s.out"))
    t.row("convert --to size_t=4: a long string fits, converted", result, 0, None, {})


def odd_file_rows(t, cli, windows, put):
    run = cli.run
    base = t.folder("odd-files")
    single = Header(0x51, True, 4, 8, 4, 4)
    chunk, converted = write(single), write(host(0x51, windows))
    jit = b"\x1bLJ\x02\x0a\x00"
    put(os.path.join(base, "in"), {
        "trailing.lub": chunk + b"\x00\x01\x02",
        "hash.lub": b"#!/usr/bin/lua5.1\n" + chunk,
        "jit.lub": jit,
        "hash-jit.lub": b"# LuaJIT\n" + jit,
        "done.lub": converted,
    })
    out = os.path.join(base, "out")
    result = run("convert", "-d", "@" + out, "@" + os.path.join(base, "in"))
    t.row("convert -d: trailing bytes copied with a warning, a '#' line kept, LuaJIT skipped by "
          "name, a chunk already converted copied: exit 0",
          result, 0, out, {"trailing.lub": converted + b"\x00\x01\x02",
                           "hash.lub": b"#!/usr/bin/lua5.1\n" + converted, "done.lub": converted},
          stderr_has=["trailing.lub: warning: 3 bytes after the main function, copied unchanged",
                      "jit.lub (LuaJIT bytecode: its numbers are always 8-byte doubles; nothing to convert)",
                      "hash-jit.lub (LuaJIT bytecode",
                      "converted 2, copied 1 already in the layout, skipped 2, failed 0"])
    result = run("convert", "@" + os.path.join(base, "in", "jit.lub"), "-o", "@" + os.path.join(base, "j"))
    t.row("convert JIT -o OUT: LuaJIT named (not 'not a Lua chunk'), fails, nothing written", result,
          1, None, {}, stderr_has=["jit.lub: LuaJIT bytecode: its numbers are always 8-byte doubles; "
                                   "nothing to convert"])
    if os.path.exists(os.path.join(base, "j")) or b"not a Lua chunk" in result.stderr:
        t.failures.append("convert on LuaJIT: written, or called not a Lua chunk")
    result = run("widen", "-d", "@" + os.path.join(base, "wout"), "@" + os.path.join(base, "in"))
    t.row("widen -d on the same folder: the same rules", result, 0, os.path.join(base, "wout"),
          {"trailing.lub": write(replace(single, number_size=8)) + b"\x00\x01\x02",
           "hash.lub": b"#!/usr/bin/lua5.1\n" + write(replace(single, number_size=8)),
           "done.lub": converted},
          stderr_has=["3 bytes after the main function", "skipped 2", "LuaJIT bytecode"])


def hint_rows(t, cli, put):
    """The hint to use --answers ask only where the window's scan can help: a 5.0 or
    5.1 chunk whose header says 4-byte floating-point numbers but whose
    structure does not read."""
    run = cli.run
    base = t.folder("hints")

    def cut(header):
        chunk = write(header)
        return chunk[:len(chunk) - 7]

    ask, fix = "ask", "fix"
    double51 = write(Header(0x51, True, 4, 8, 4, 8))
    double50 = write(Header(0x50, False, 4, 4, 4, 8))
    rows = [
        ("5.1 singles, cut short", cut(Header(0x51, True, 4, 8, 4, 4)), ask),
        ("5.0 singles big-endian, cut short", cut(Header(0x50, False, 4, 4, 4, 4)), ask),
        ("5.1 singles with a bad constant type", None, ask),
        ("5.1 widened in the window, header left at 4", double51[:10] + b"\x04" + double51[11:], fix),
        ("5.0 widened in the window, header left at 4",
         write(Header(0x50, False, 4, 4, 4, 4))[:18] + double50[22:], fix),
        ("5.1 doubles, cut short", cut(Header(0x51, True, 4, 8, 4, 8)), None),
        ("5.1 integer numbers", write(Header(0x51, True, 4, 8, 4, 4, integral=1)), None),
        ("5.1 integer numbers, cut short", cut(Header(0x51, True, 4, 8, 4, 4, integral=1)), None),
        ("5.2 floats, cut short", cut(Header(0x52, True, 4, 8, 4, 4)), None),
        ("5.3 floats, cut short", cut(Header(0x53, True, 4, 8, 4, 4, integer_size=4)), None),
        ("5.4 floats, cut short", cut(Header(0x54, False, 4, 8, 4, 4, integer_size=8)), None),
        ("LuaJIT", b"\x1bLJ\x02\x00", None),
        ("empty file", b"", None),
        ("only a '#' line", b"#!/usr/bin/lua\n", None),
        ("version 5.5", b"\x1bLua\x55" + bytes(20), None),
    ]
    bad_type = bytearray(write(Header(0x51, True, 4, 8, 4, 4)))
    tags = []
    write(Header(0x51, True, 4, 8, 4, 4), None, tags)
    bad_type[tags[0]] = 9
    rows[2] = (rows[2][0], bytes(bad_type), ask)
    hints = {command: {ask: b"(the structure does not read it; " + prefix +
                       b"--answers ask asks at each byte 3, as the window does)"}
             for command, prefix in (("widen", b""), ("convert", b"widen "))}
    fix_text = b"(its number constants are 8 bytes already: try fix-header)"
    problems = []
    for i, (name, data, hint) in enumerate(rows):
        put(base, {f"{i}.lub": data})
        for command in ("widen", "convert"):
            result = run(command, "@" + os.path.join(base, f"{i}.lub"), "-o", "@" + os.path.join(base, f"{i}.out"))
            wanted = hints[command][ask] if hint == ask else fix_text if hint == fix else None
            shown = [text for text in (b"answers ask", b"fix-header") if text in result.stderr]
            right = (not shown) if wanted is None else (wanted in result.stderr and len(shown) == 1)
            if result.returncode != 1 or not right or os.path.exists(os.path.join(base, f"{i}.out")):
                problems.append(f"{command} on {name}: exit {result.returncode}, hint "
                                f"{'wrong' if not right else 'right'}: "
                                f"{result.stderr.decode(errors='replace').strip()!r}")
    t.verdict("the hint to use --answers ask only for 5.0/5.1 chunks with 4-byte float numbers "
              "that do not read (never already double, integers, 5.2-5.4, LuaJIT, empty); "
              "fix-header for constants already 8 bytes under a header saying 4", problems)
    # Already double and whole: widen copies it, exit 0, no hint.
    double = write(Header(0x51, True, 4, 8, 4, 8))
    put(base, {"double.lub": double})
    result = run("widen", "@" + os.path.join(base, "double.lub"), "-o", "@" + os.path.join(base, "d.out"))
    t.row("widen on a chunk already double: copied, counted so, exit 0", result, 0, None, {},
          stderr_has=["converted 0, copied 1 already in the layout, skipped 0, failed 0, constants widened 0"])
    if open(os.path.join(base, "d.out"), "rb").read() != double or b"answers" in result.stderr:
        t.failures.append("widen on a chunk already double: not a copy, or a hint")


def info_rows(t, cli, put):
    run = cli.run
    base = t.folder("info")
    put(base, {"console.lub": write(Header(0x51, False, 4, 4, 4, 4)),
               "host.lub": write(Header(0x51, True, 4, 8, 4, 8)),
               "bits32.lub": write(Header(0x53, False, 4, 4, 4, 4, integer_size=4)),
               "v54.lub": write(Header(0x54, True, 4, 8, 4, 8, integer_size=8)),
               "jit.lub": b"\x1bLJ\x02\x00"})
    p = lambda n: "@" + os.path.join(base, n)
    result = run("info", p("console.lub"), p("host.lub"), p("bits32.lub"), p("v54.lub"), p("jit.lub"))
    t.row("info: every layout field, constants and whether stock Lua here loads it", result, 0, None, {},
          stdout_has=["console.lub: Lua 5.1, big-endian, int 4, size_t 4, instruction 4, number 4 (floating-point)\n",
                      "console.lub: 2 functions, 3 number constants\n",
                      "console.lub: stock Lua 5.1 here refuses it: big-endian (here little), size_t 4 "
                      "(here 8), numbers 4 bytes (here 8); tarnwick-cli convert makes it loadable\n",
                      "host.lub: stock Lua 5.1 here loads it\n",
                      "bits32.lub: Lua 5.3, big-endian, int 4, size_t 4, instruction 4, integer 4, number 4",
                      "bits32.lub: 2 functions, 4 float constants, 4 integer constants\n",
                      "bits32.lub: stock Lua 5.3 here refuses it: big-endian (here little), size_t 4 (here 8), "
                      "numbers 4 bytes (here 8), integers 4 bytes (here 8); tarnwick-cli convert makes it loadable\n",
                      "v54.lub: Lua 5.4, little-endian, instruction 4, integer 8, number 8 (floating-point)\n",
                      "v54.lub: stock Lua 5.4 here loads it\n",
                      "jit.lub: LuaJIT bytecode: its numbers are always 8-byte doubles; nothing to convert\n"])
