#!/usr/bin/env python3
"""Writes a small seed corpus for one fuzz target into a folder.

The seeds are made here, not shipped; for fuzz_chunk they are whole chunks of
every version 5.0 to 5.4, both byte orders and several widths; for the others
compiled-chunk-like byte strings (a Lua 5.1 header with 4-byte numbers, a
function with instructions and a constant table of numbers, strings and
booleans), each with the control bytes the target reads first.

    python3 fuzz/make_seeds.py fuzz_widen build/fuzz/fuzz_widen/seeds
"""

import os
import random
import struct
import sys

NUMBER_TAG = 3

# Singles worth having in a constant table: ordinary, integral, tiny, huge,
# subnormal, signed zero, infinities and both kinds of NaN.
SPECIAL_SINGLES = [
    0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x3FC00000, 0x42C80000,
    0x3DCCCCCD, 0x7F7FFFFF, 0xFF7FFFFF, 0x00000001, 0x807FFFFF, 0x00800000,
    0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00001, 0x7F800001, 0x4B7FFFFF,
    0x03030303,
]


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def lua_string(text):
    data = text.encode() + b"\0"
    return u32(len(data)) + data


def number_constant(rng):
    if rng.random() < 0.3:
        bits = rng.choice(SPECIAL_SINGLES)
    else:
        value = rng.choice([rng.uniform(-1000, 1000), float(rng.randint(-50, 5000)),
                            rng.uniform(0, 1)])
        bits = struct.unpack("<I", struct.pack("<f", value))[0]
    return bytes([NUMBER_TAG]) + u32(bits)


def chunk(rng, constants):
    """A chunk-like byte string with `constants` entries in its constant table."""
    out = bytearray(b"\x1bLua\x51\x00\x01\x04\x04\x04\x04\x00")
    out += lua_string("@script%d.lua" % rng.randint(0, 99))
    out += u32(0) + u32(0) + bytes([0, 0, 2, rng.randint(2, 20)])
    code = rng.randint(1, 12)
    out += u32(code)
    for _ in range(code):
        out += u32(rng.getrandbits(32))  # may well hold a byte 3 of its own
    out += u32(constants)
    for _ in range(constants):
        kind = rng.random()
        if kind < 0.6:
            out += number_constant(rng)
        elif kind < 0.85:
            out += b"\x04" + lua_string(rng.choice(["print", "x", "speed", "name", ""]))
        elif kind < 0.95:
            out += bytes([1, rng.randint(0, 1)])
        else:
            out += b"\x00"
    out += u32(0) + u32(0) + u32(0) + u32(0)  # no protos, no debug information
    return bytes(out)


def tag_offsets(data):
    return [i for i, byte in enumerate(data) if byte == NUMBER_TAG]


def widen_seeds(rng):
    seeds = []
    for i in range(24):
        body = chunk(rng, rng.randint(0, 12))
        threshold_code = rng.choice([0x10, 0x00, 0x20, 0xF0, 0xF1, 0xF3, 0xF4, 0x18])
        answers = bytes(rng.randint(0, 7) for _ in range(rng.randint(0, 15)))
        flags = (len(answers) << 1) | (i & 1) | (rng.randint(0, 7) << 5)
        seeds.append(bytes([threshold_code, flags]) + answers + body)
    # Tags at the very end: Yes there reads missing bytes as 00 and ends the scan.
    for tail in range(0, 5):
        body = chunk(rng, 3) + bytes([NUMBER_TAG]) + bytes([0x41] * tail)
        seeds.append(bytes([0x00, 2, 0]) + body)
    seeds.append(bytes([0xF3, 0]))                    # empty input
    seeds.append(bytes([0xF3, 2, 0]) + bytes([NUMBER_TAG] * 23))
    seeds.append(bytes([0xF3, 4, 3, 7]) + bytes([NUMBER_TAG] * 17))  # No, then Cancel
    return seeds


def prompt_seeds(rng):
    seeds = []
    for i in range(20):
        body = chunk(rng, rng.randint(1, 10))
        tags = tag_offsets(body) or [0]
        offset = rng.choice(tags + [0, len(body) - 1, len(body)])
        seeds.append(bytes([i & 1]) + struct.pack("<Q", offset) + body)
    body = chunk(rng, 4)
    for mode in range(4, 8):  # past the end, anywhere, top of the range, around 2^32
        for raw in (0, 1, 15, 16, 17, 0xFFFFFFFF, 0x123456789):
            seeds.append(bytes([(mode << 1) | (raw & 1)]) + struct.pack("<Q", raw) + body)
    for bits in SPECIAL_SINGLES:  # each value on its own, tag at offset 0
        seeds.append(bytes([bits & 1]) + struct.pack("<Q", 0) + bytes([NUMBER_TAG]) + u32(bits))
    return seeds


class Shape:
    """A chunk's version, byte order and widths."""

    def __init__(self, version, little, int_size, size_t, instruction, number):
        self.version, self.little = version, little
        self.int_size, self.size_t, self.instruction, self.number = int_size, size_t, instruction, number

    def put(self, value, width):
        return (value & ((1 << (8 * width)) - 1)).to_bytes(width, "little" if self.little else "big")

    def string(self, text):
        if text is None:
            return self.put(0, self.size_t)
        data = text + b"\0"
        return self.put(len(data), self.size_t) + data

    def header(self):
        out = bytearray(b"\x1bLua" + bytes([self.version]))
        if self.version == 0x51:
            out.append(0)
        out += bytes([1 if self.little else 0, self.int_size, self.size_t, self.instruction])
        if self.version == 0x50:
            out += bytes([6, 8, 9, 9])
        out.append(self.number)
        if self.version == 0x51:
            out.append(0)
        else:
            fmt = "f" if self.number == 4 else "d"
            out += struct.pack(("<" if self.little else ">") + fmt, 3.14159265358979323846e7)
        return bytes(out)


def structured_function(rng, shape, depth):
    """A whole function of `shape`, with nested ones down to `depth`."""
    n = lambda v: shape.put(v, shape.int_size)
    source = rng.choice([None, b"@f.lua", b"=\x03\x00x"])
    code = n(2) + shape.put(0x03030303, shape.instruction) + shape.put(rng.getrandbits(32), shape.instruction)
    constants = bytearray()
    count = rng.randint(0, 6)
    for _ in range(count):
        kind = rng.random()
        if kind < 0.5:
            bits = rng.choice(SPECIAL_SINGLES)
            constants += bytes([NUMBER_TAG]) + shape.put(bits, 4)
        elif kind < 0.8:
            constants += b"\x04" + shape.string(rng.choice([b"print", b"\x03\x03", b""]))
        elif kind < 0.9 and shape.version == 0x51:
            constants += bytes([1, rng.randint(0, 1)])
        else:
            constants += b"\x00"
    constants = n(count) + bytes(constants)
    nested = [structured_function(rng, shape, depth - 1) for _ in range(rng.randint(0, 2) if depth else 0)]
    protos = n(len(nested)) + b"".join(nested)
    debug = n(1) + n(1) + n(1) + shape.string(b"a") + n(0) + n(1) + n(0)
    head = shape.string(source) + n(1)
    if shape.version == 0x51:
        return head + n(2) + bytes([0, 0, 2, 4]) + code + constants + protos + debug
    return head + bytes([0, 0, 2, 4]) + debug + constants + protos + code


class Layout:
    """A chunk layout of any version 5.0 to 5.4, for the reader of every version."""

    def __init__(self, version, little, int_size, size_t, instruction, number, integer=8, integral=False):
        self.version, self.little, self.integral = version, little, integral
        self.int_size, self.size_t, self.instruction = int_size, size_t, instruction
        self.number, self.integer = number, integer

    def put(self, value, width):
        return (value & ((1 << (8 * width)) - 1)).to_bytes(width, "little" if self.little else "big")

    def floating(self, value):
        if self.number == 4 and abs(value) > 3.4e38 and value != float("inf"):
            value = float("inf")  # what the float build stores for it
        return struct.pack(("<" if self.little else ">") + ("f" if self.number == 4 else "d"), value)

    def varint(self, value):
        groups = [value & 0x7F]
        value >>= 7
        while value:
            groups.append(value & 0x7F)
            value >>= 7
        groups.reverse()
        groups[-1] |= 0x80
        return bytes(groups)

    def int(self, value):
        return self.varint(value) if self.version == 0x54 else self.put(value, self.int_size)

    def string(self, text):
        size = 0 if text is None else len(text) + 1
        if self.version <= 0x52:
            return self.put(size, self.size_t) + (b"" if text is None else text + b"\0")
        if self.version == 0x54:
            head = self.varint(size)
        elif size < 0xFF:
            head = bytes([size])
        else:
            head = b"\xff" + self.put(size, self.size_t)
        return head + (text or b"")

    def header(self):
        v = self.version
        tail = b"\x19\x93\r\n\x1a\n"
        out = bytearray(b"\x1bLua" + bytes([v]))
        if v != 0x50:
            out.append(0)
        if v <= 0x52:
            out += bytes([1 if self.little else 0, self.int_size, self.size_t, self.instruction])
            if v == 0x50:
                return bytes(out + bytes([6, 8, 9, 9, self.number]) + self.floating(3.14159265358979323846e7))
            out += bytes([self.number, 1 if self.integral else 0])
            return bytes(out + (tail if v == 0x52 else b""))
        out += tail
        if v == 0x53:
            out += bytes([self.int_size, self.size_t])
        out += bytes([self.instruction, self.integer, self.number])
        return bytes(out + self.put(0x5678, self.integer) + self.floating(370.5) + b"\x01")


def constant(rng, layout):
    v = layout.version
    kind = rng.random()
    if kind < 0.35:
        value = rng.choice([0.5, -3.0, 0.1, 1e39, 65536.0, float("inf"), float("nan"), -0.0, 1e-45])
        if layout.integral:
            return bytes([3]) + layout.put(rng.randint(-2**31, 2**31), layout.number)
        return bytes([0x13 if v == 0x54 else 3]) + layout.floating(value)
    if kind < 0.5 and v >= 0x53:
        return bytes([3 if v == 0x54 else 0x13]) + layout.put(rng.choice([-3, 2**31, 65536, -2**40]), layout.integer)
    if kind < 0.75:
        text = rng.choice([b"print", b"\x03\x00", b"", b"x" * 300])
        return bytes([0x14 if len(text) > 40 and v >= 0x53 else 4]) + layout.string(text)
    if kind < 0.9 and v != 0x50:
        return bytes([rng.choice([1, 0x11])]) if v == 0x54 else bytes([1, rng.randint(0, 1)])
    return b"\x00"


def layout_function(rng, layout, depth):
    """A whole function of any version, with nested ones down to `depth`."""
    v = layout.version
    n = layout.int
    source = layout.string(rng.choice([None, b"@f.lua", b"=\x03\x00x"]))
    words = [0x03030303, rng.getrandbits(32)]
    code = n(len(words)) + b"".join(layout.put(w, layout.instruction) for w in words)
    count = rng.randint(0, 6)
    constants = n(count) + b"".join(constant(rng, layout) for _ in range(count))
    nested = [layout_function(rng, layout, depth - 1) for _ in range(rng.randint(0, 2) if depth else 0)]
    protos = n(len(nested)) + b"".join(nested)
    upvalues = n(1) + (b"\x01\x00\x00" if v == 0x54 else b"\x01\x00")
    lines = n(2) + (b"\x01\xff" if v == 0x54 else n(1) + n(2))
    if v == 0x54:
        lines += n(1) + n(0) + n(300)
    debug = lines + n(1) + layout.string(b"a") + n(0) + n(1) + n(1) + layout.string(b"u")
    if v == 0x50:
        return source + n(1) + bytes([1, 0, 2, 4]) + debug + constants + protos + code
    if v == 0x51:
        return source + n(1) + n(2) + bytes([1, 0, 2, 4]) + code + constants + protos + debug
    if v == 0x52:
        return n(1) + n(2) + bytes([0, 2, 4]) + code + constants + protos + upvalues + source + debug
    return source + n(1) + n(2) + bytes([0, 2, 4]) + code + constants + upvalues + protos + debug


def layout_seeds(rng):
    seeds = []
    for version in (0x50, 0x51, 0x52, 0x53, 0x54):
        for little in (True, False):
            for widths in ((4, 8, 4, 8, 8), (4, 4, 4, 4, 4), (8, 8, 8, 4, 8), (4, 8, 8, 8, 4)):
                layout = Layout(version, little, *widths)
                if version == 0x54:
                    layout.int_size, layout.size_t = 4, 8
                seeds.append(layout.header() + layout_function(rng, layout, 2))
        if version in (0x51, 0x52):
            layout = Layout(version, False, 4, 4, 4, 4, integral=True)
            seeds.append(layout.header() + layout_function(rng, layout, 1))
    # A '#' first line before a chunk, and bytes after one.
    seeds.append(b"#!/usr/bin/lua\n" + seeds[0])
    seeds.append(seeds[-2] + b"\x00trailing")
    seeds.append(b"\x1bLJ\x02\x00")
    return seeds


def chunk_seeds(rng):
    seeds = []
    for version in (0x50, 0x51):
        for little in (True, False):
            for widths in ((4, 8, 4), (4, 4, 4), (8, 8, 8), (4, 8, 8)):
                shape = Shape(version, little, widths[0], widths[1], widths[2], 4)
                seeds.append(shape.header() + structured_function(rng, shape, 2))
    return seeds + layout_seeds(rng)


def main():
    targets = ("fuzz_widen", "fuzz_prompt", "fuzz_chunk")
    if len(sys.argv) != 3 or sys.argv[1] not in targets:
        sys.exit("usage: make_seeds.py fuzz_widen|fuzz_prompt|fuzz_chunk OUTPUT_DIR")
    target, folder = sys.argv[1], sys.argv[2]
    rng = random.Random(target)  # the same seeds every time
    makers = {"fuzz_widen": widen_seeds, "fuzz_prompt": prompt_seeds, "fuzz_chunk": chunk_seeds}
    seeds = makers[target](rng)
    os.makedirs(folder, exist_ok=True)
    for i, seed in enumerate(seeds):
        with open(os.path.join(folder, "seed-%03d" % i), "wb") as f:
            f.write(seed)
    print("%s: %d seeds in %s" % (target, len(seeds), folder))


if __name__ == "__main__":
    main()
