"""Lua chunks for the command-line tests: read (5.0, 5.1), build and write (5.0 to 5.4).

Independent of the program's own reader. A chunk is read into a Header and a
tree of Function objects; number constants are held as the bits of a single
(Num32) or of a double (Num64), and written at whatever width the header asks,
so one tree gives both the single-number chunk and the double-number chunk a
real build of Lua would write for the same source. Integer constants (5.3,
5.4) are Int values, written at the header's integer width.
"""

import math
import struct
from dataclasses import dataclass, field, replace

SIGNATURE = b"\x1bLua"
TEST_NUMBER = 3.14159265358979323846e7
LUAC_DATA = b"\x19\x93\r\n\x1a\n"
LUAC_INT = 0x5678
LUAC_NUM = 370.5


@dataclass(frozen=True)
class Header:
    version: int = 0x51          # 0x50 to 0x54
    little: bool = True
    int_size: int = 4            # not in 5.4
    size_t_size: int = 8         # not in 5.4
    instr_size: int = 4
    number_size: int = 8
    integral: int = 0            # 5.1 and 5.2 only
    field_sizes: bytes = b"\x06\x08\x09\x09"   # 5.0 only: SIZE_OP, A, B, C
    integer_size: int = 8        # 5.3 and 5.4 only

    @property
    def order(self):
        return "<" if self.little else ">"


@dataclass(frozen=True)
class Num32:
    bits: int


@dataclass(frozen=True)
class Num64:
    bits: int


@dataclass(frozen=True)
class Int:
    value: int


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
    upvalue_descs: list = field(default_factory=list)  # 5.2+: (instack, idx) or 5.4 (instack, idx, kind)
    abslineinfo: list = field(default_factory=list)    # 5.4: (pc, line)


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
    if h.version >= 0x52:
        return _write_new_chunk(h, main, tags if tags is not None else [])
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


def _number_bits(h, n):
    """The bits of number constant `n` at the header's width."""
    if h.number_size == 8:
        return n.bits if isinstance(n, Num64) else single_to_double_bits(n.bits)
    if isinstance(n, Num32):
        return n.bits
    raise ChunkError("a double cannot be written as a single")


def _write_new_chunk(h, main, tags):
    """Lua 5.2, 5.3 and 5.4 (see ../shared/chunk-formats.md)."""
    order = "little" if h.little else "big"
    out = bytearray(SIGNATURE)
    out += bytes([h.version, 0])
    if h.version == 0x52:
        out += bytes([1 if h.little else 0, h.int_size, h.size_t_size, h.instr_size,
                      h.number_size, h.integral]) + LUAC_DATA
    else:
        out += LUAC_DATA
        if h.version == 0x53:
            out += bytes([h.int_size, h.size_t_size])
        out += bytes([h.instr_size, h.integer_size, h.number_size])
        out += LUAC_INT.to_bytes(h.integer_size, order)
        out += _number_bytes(h, LUAC_NUM)
        out.append(main.nups)
    _write_new_function(out, h, main, tags, order, None)
    return bytes(out)


def _varint(out, value):
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append(value & 0x7F)
        value >>= 7
    groups.reverse()
    groups[-1] |= 0x80
    out.extend(groups)


def _write_new_function(out, h, f, tags, order, parent_source):
    v = h.version
    unsigned = lambda value, size: out.extend(value.to_bytes(size, order))
    if v == 0x54:
        integer = lambda value: _varint(out, value)
    else:
        integer = lambda value: unsigned(value, h.int_size)

    def string(s):
        # 5.2: size_t length with the final 0 byte; 5.3: a byte (FF: a size_t
        # follows) of length + 1 without it; 5.4: a varint of length + 1.
        if v == 0x52:
            if s is None:
                unsigned(0, h.size_t_size)
            else:
                unsigned(len(s) + 1, h.size_t_size)
                out.extend(s + b"\0")
            return
        if s is None:
            if v == 0x53:
                out.append(0)
            else:
                _varint(out, 0)
            return
        if v == 0x53:
            if len(s) + 1 < 0xFF:
                out.append(len(s) + 1)
            else:
                out.append(0xFF)
                unsigned(len(s) + 1, h.size_t_size)
        else:
            _varint(out, len(s) + 1)
        out.extend(s)

    def constants():
        integer(len(f.constants))
        for k in f.constants:
            if k is None:
                out.append(0)
            elif isinstance(k, bool):
                if v == 0x54:
                    out.append(0x11 if k else 0x01)
                else:
                    out.extend(bytes([1, int(k)]))
            elif isinstance(k, (Num32, Num64)):
                tags.append(len(out))
                out.append(0x13 if v == 0x54 else 3)
                unsigned(_number_bits(h, k), h.number_size)
            elif isinstance(k, Int):
                tags.append(len(out))
                out.append(0x03 if v == 0x54 else 0x13)
                size = h.integer_size
                if not -(1 << (8 * size - 1)) <= k.value < (1 << (8 * size - 1)):
                    raise ChunkError(f"integer {k.value} does not fit {size} bytes")
                unsigned(k.value & ((1 << (8 * size)) - 1), size)
            else:
                if v == 0x52:
                    out.append(4)
                else:
                    out.append(0x14 if len(k) > 40 else 0x04)
                string(k)

    def upvalues():
        integer(len(f.upvalue_descs))
        for desc in f.upvalue_descs:
            out.extend(bytes(desc[:3] if v == 0x54 else desc[:2]))

    def functions():
        integer(len(f.functions))
        for g in f.functions:
            _write_new_function(out, h, g, tags, order, f.source)

    def debug():
        integer(len(f.lineinfo))
        for line in f.lineinfo:
            if v == 0x54:
                out.append(line & 0xFF)  # a signed byte: the line's change
            else:
                integer(line)
        if v == 0x54:
            integer(len(f.abslineinfo))
            for pc, line in f.abslineinfo:
                integer(pc)
                integer(line)
        integer(len(f.locals))
        for name, start, end in f.locals:
            string(name)
            integer(start)
            integer(end)
        integer(len(f.upvalues))
        for name in f.upvalues:
            string(name)

    if v != 0x52:
        string(f.source)
    integer(f.line_defined)
    integer(f.last_line_defined)
    out.extend(bytes([f.numparams, f.is_vararg, f.maxstacksize]))
    integer(len(f.code))
    for instruction in f.code:
        unsigned(instruction, h.instr_size)
    constants()
    if v == 0x52:
        functions()
        upvalues()
        string(f.source)
        debug()
    else:
        upvalues()
        functions()
        debug()
