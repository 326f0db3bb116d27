"""Lua 5.0 and 5.1 chunks for the command-line tests: read, build and write.

Independent of the program's own reader. A chunk is read into a Header and a
tree of Function objects; number constants are held as the bits of a single
(Num32) or of a double (Num64), and written at whatever width the header asks,
so one tree gives both the single-number chunk and the double-number chunk a
real build of Lua would write for the same source.
"""

import math
import struct
from dataclasses import dataclass, field, replace

SIGNATURE = b"\x1bLua"
TEST_NUMBER = 3.14159265358979323846e7


@dataclass(frozen=True)
class Header:
    version: int = 0x51          # 0x50 or 0x51
    little: bool = True
    int_size: int = 4
    size_t_size: int = 8
    instr_size: int = 4
    number_size: int = 8
    integral: int = 0            # 5.1 only
    field_sizes: bytes = b"\x06\x08\x09\x09"   # 5.0 only: SIZE_OP, A, B, C

    @property
    def order(self):
        return "<" if self.little else ">"


@dataclass(frozen=True)
class Num32:
    bits: int


@dataclass(frozen=True)
class Num64:
    bits: int


@dataclass
class Function:
    source: bytes | None = None
    line_defined: int = 0
    last_line_defined: int = 0     # 5.1 only
    nups: int = 0
    numparams: int = 0
    is_vararg: int = 2
    maxstacksize: int = 2
    code: list = field(default_factory=list)
    constants: list = field(default_factory=list)  # None, bool, Num32/Num64, bytes
    functions: list = field(default_factory=list)
    lineinfo: list = field(default_factory=list)
    locals: list = field(default_factory=list)     # (name bytes, startpc, endpc)
    upvalues: list = field(default_factory=list)   # names (bytes)


class ChunkError(Exception):
    pass


def single_to_double_bits(single):
    """The double of the same value as the single, NaN sign and payload kept."""
    sign = single >> 31
    exponent = (single >> 23) & 0xFF
    fraction = single & 0x7FFFFF
    if exponent == 0xFF:
        return (sign << 63) | (0x7FF << 52) | (fraction << 29)
    value = struct.unpack("<f", struct.pack("<I", single))[0]
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def double_bits_to_single(bits):
    """(single bits, exact): the nearest single to the double, and whether it is the same value."""
    value = struct.unpack("<d", struct.pack("<Q", bits))[0]
    if math.isnan(value):
        single = ((bits >> 63) << 31) | (0xFF << 23) | max((bits >> 29) & 0x7FFFFF, 0x400000)
        return single, single_to_double_bits(single) == bits
    try:
        single = struct.unpack("<I", struct.pack("<f", value))[0]
    except OverflowError:
        single = 0xFF800000 if value < 0 else 0x7F800000
    return single, single_to_double_bits(single) == bits


def single_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


class _Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise ChunkError(f"truncated at offset {self.pos}")
        part = self.data[self.pos:self.pos + n]
        self.pos += n
        return part

    def byte(self):
        return self.take(1)[0]

    def unsigned(self, size, order):
        return int.from_bytes(self.take(size), "little" if order == "<" else "big")


def read_chunk(data):
    """(Header, main Function) of a chunk; ChunkError when it is not one this module knows."""
    r = _Reader(bytes(data))
    if r.take(4) != SIGNATURE:
        raise ChunkError("not a Lua chunk")
    version = r.byte()
    if version == 0x51:
        if r.byte() != 0:
            raise ChunkError("unknown format")
        little, int_size, size_t_size, instr_size, number_size, integral = r.take(6)
        header = Header(0x51, little == 1, int_size, size_t_size, instr_size, number_size, integral)
    elif version == 0x50:
        little, int_size, size_t_size, instr_size = r.take(4)
        fields = r.take(4)
        number_size = r.byte()
        header = Header(0x50, little == 1, int_size, size_t_size, instr_size, number_size,
                        0, fields)
        r.take(number_size)  # the test number
    else:
        raise ChunkError(f"unknown version {version:#x}")
    main = _read_function(r, header, 0)
    if r.pos != len(r.data):
        raise ChunkError(f"{len(r.data) - r.pos} bytes after the chunk")
    return header, main


def _read_function(r, h, depth):
    if depth > 200:
        raise ChunkError("nested too deep")
    o = h.order
    integer = lambda: r.unsigned(h.int_size, o)
    count = lambda: _signed(integer(), h.int_size)

    def string():
        n = r.unsigned(h.size_t_size, o)
        return r.take(n) if n else None

    def number():
        bits = r.unsigned(h.number_size, o)
        return Num32(bits) if h.number_size == 4 else Num64(bits)

    f = Function()
    f.source = string()
    f.line_defined = integer()
    if h.version == 0x51:
        f.last_line_defined = integer()
    f.nups, f.numparams, f.is_vararg, f.maxstacksize = r.take(4)

    def code():
        f.code = [r.unsigned(h.instr_size, o) for _ in range(count())]

    def constants():
        for _ in range(count()):
            kind = r.byte()
            if kind == 0:
                f.constants.append(None)
            elif kind == 1 and h.version == 0x51:
                f.constants.append(bool(r.byte()))
            elif kind == 3:
                f.constants.append(number())
            elif kind == 4:
                f.constants.append(string() or b"")
            else:
                raise ChunkError(f"constant type {kind} at offset {r.pos - 1}")

    def functions():
        f.functions = [_read_function(r, h, depth + 1) for _ in range(count())]

    def debug():
        f.lineinfo = [integer() for _ in range(count())]
        f.locals = [(string(), integer(), integer()) for _ in range(count())]
        f.upvalues = [string() for _ in range(count())]

    if h.version == 0x51:
        code(); constants(); functions(); debug()
    else:
        debug(); constants(); functions(); code()
    return f


def _signed(value, size):
    top = 1 << (8 * size - 1)
    if value >= top:
        raise ChunkError("negative count")
    return value


def write_chunk(header, main, tags=None):
    """The bytes of the chunk, numbers at header.number_size (singles widen exactly).
    `tags`, a list, gets the offset of every number constant's type byte."""
    h, o = header, header.order
    out = bytearray(SIGNATURE)
    if h.version == 0x51:
        out += bytes([0x51, 0, 1 if h.little else 0, h.int_size, h.size_t_size, h.instr_size,
                      h.number_size, h.integral])
    else:
        out += bytes([0x50, 1 if h.little else 0, h.int_size, h.size_t_size, h.instr_size])
        out += h.field_sizes + bytes([h.number_size])
        out += _number_bytes(h, TEST_NUMBER)
    _write_function(out, h, main, tags if tags is not None else [])
    return bytes(out)


def _number_bytes(h, value):
    if h.number_size == 4:
        return struct.pack(h.order + "f", value)
    return struct.pack(h.order + "d", value)


def _write_function(out, h, f, tags):
    o = h.order
    unsigned = lambda v, size: out.extend(v.to_bytes(size, "little" if o == "<" else "big"))
    integer = lambda v: unsigned(v, h.int_size)

    def string(s):
        if s is None:
            unsigned(0, h.size_t_size)
        else:
            unsigned(len(s), h.size_t_size)
            out.extend(s)

    def number(n):
        if h.number_size == 8:
            bits = n.bits if isinstance(n, Num64) else single_to_double_bits(n.bits)
        elif isinstance(n, Num32):
            bits = n.bits
        else:
            raise ChunkError("a double cannot be written as a single")
        unsigned(bits, h.number_size)

    string(f.source)
    integer(f.line_defined)
    if h.version == 0x51:
        integer(f.last_line_defined)
    out.extend(bytes([f.nups, f.numparams, f.is_vararg, f.maxstacksize]))

    def code():
        integer(len(f.code))
        for i in f.code:
            unsigned(i, h.instr_size)

    def constants():
        integer(len(f.constants))
        for k in f.constants:
            if k is None:
                out.append(0)
            elif isinstance(k, bool):
                out.extend(bytes([1, int(k)]))
            elif isinstance(k, (Num32, Num64)):
                tags.append(len(out))
                out.append(3)
                number(k)
            else:
                out.append(4)
                string(k)

    def functions():
        integer(len(f.functions))
        for g in f.functions:
            _write_function(out, h, g, tags)

    def debug():
        integer(len(f.lineinfo))
        for line in f.lineinfo:
            integer(line)
        integer(len(f.locals))
        for name, start, end in f.locals:
            string(name); integer(start); integer(end)
        integer(len(f.upvalues))
        for name in f.upvalues:
            string(name)

    if h.version == 0x51:
        code(); constants(); functions(); debug()
    else:
        debug(); constants(); functions(); code()


def narrow(main):
    """Every Num64 constant of every function becomes the nearest Num32, in place.
    Returns (constants, exact): how many, and how many kept their value."""
    total = exact = 0
    for i, k in enumerate(main.constants):
        if isinstance(k, Num64):
            single, same = double_bits_to_single(k.bits)
            main.constants[i] = Num32(single)
            total += 1
            exact += same
    for g in main.functions:
        t, e = narrow(g)
        total += t
        exact += e
    return total, exact


def with_number_size(header, size):
    return replace(header, number_size=size)
