/*
 * Reads, checks and writes everything that comes before a chunk's main function, for Lua 5.0 to
 * 5.4. The version byte selects a list of header parts; ReadChunkStart runs readPart over that
 * list and WriteChunkHeader runs writePart over the same one, so a field is added or moved in one
 * place for both directions. Reading fills a ChunkStart step by step, and later parts use the
 * widths and byte order that earlier parts stored there. The first field that is wrong ends the
 * read with an error at that field's input offset.
 */
#include "ChunkStart.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The header's fields, in stored order for each version: the reader and the
// writer both follow this table.
enum class HeaderPart : std::uint8_t {
    Format,          // 0x00, the official format
    Endianness,      // 1 little, 0 big
    IntSize,
    SizeTSize,
    InstructionSize,
    FieldWidths,     // 5.0: SIZE_OP, SIZE_A, SIZE_B, SIZE_C
    NumberSize,
    IntegralFlag,    // 5.1, 5.2
    Tail,            // 19 93 0D 0A 1A 0A
    IntegerSize,     // 5.3, 5.4
    TestNumber,      // 5.0: 3.14159265358979323846E7 as a lua_Number
    CheckInteger,    // 5.3, 5.4: LUAC_INT, whose byte order is the chunk's
    CheckNumber,     // 5.3, 5.4: LUAC_NUM
    MainUpvalues,    // 5.3, 5.4: upvalues of the main closure
};

// The arrays are static, so the returned span stays valid after the call. A version outside 0x50
// to 0x53 gets the 5.4 list, so callers must have checked the range first, as ReadChunkStart does.
std::span<const HeaderPart> headerParts(std::uint8_t version)
{
    using enum HeaderPart;
    static constexpr HeaderPart lua50[] = {Endianness, IntSize, SizeTSize, InstructionSize,
                                           FieldWidths, NumberSize, TestNumber};
    static constexpr HeaderPart lua51[] = {Format, Endianness, IntSize, SizeTSize,
                                           InstructionSize, NumberSize, IntegralFlag};
    static constexpr HeaderPart lua52[] = {Format, Endianness, IntSize, SizeTSize,
                                           InstructionSize, NumberSize, IntegralFlag, Tail};
    // Order matters beyond the file format: IntegerSize and NumberSize must be read before the
    // check values that are stored in those widths, and CheckInteger before CheckNumber, which
    // needs the byte order it finds.
    static constexpr HeaderPart lua53[] = {Format, Tail, IntSize, SizeTSize, InstructionSize,
                                           IntegerSize, NumberSize, CheckInteger, CheckNumber,
                                           MainUpvalues};
    // 5.4 stores no int or size_t width, so reading leaves these two Layout fields at their
    // initial values.
    static constexpr HeaderPart lua54[] = {Format, Tail, InstructionSize, IntegerSize, NumberSize,
                                           CheckInteger, CheckNumber, MainUpvalues};
    switch (version) {
    case 0x50: return lua50;
    case 0x51: return lua51;
    case 0x52: return lua52;
    case 0x53: return lua53;
    default: return lua54;
    }
}

constexpr std::uint8_t Signature[4] = {0x1B, 0x4C, 0x75, 0x61};
constexpr std::uint8_t TailBytes[6] = {0x19, 0x93, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr double TestNumberValue = 3.14159265358979323846E7;
constexpr std::uint64_t CheckIntegerValue = 0x5678;
constexpr double CheckNumberValue = 370.5;

std::string hexByte(std::uint8_t value)
{
    // The longest text, such as "0x0A", takes four characters and the final 0, so 8 bytes are
    // enough.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned{value});
    return text;
}

// A width byte that must be 4 or 8.
std::uint8_t width(ChunkCursor& in, const char* what)
{
    // Taken before the read moves the cursor, so that the error points at the width byte itself.
    const std::size_t at = in.Offset();
    const std::uint8_t value = in.Byte(what);
    if (value != 4 && value != 8)
        in.Fail(at, std::string(what) + " is " + std::to_string(value) + ", not 4 or 8");
    return value;
}

// For a size of 4 only the low 32 bits count, read as a float and then widened, which loses
// nothing; any other size is taken as a double.
double floatingValue(std::uint64_t bits, std::size_t size)
{
    return size == 4 ? double(std::bit_cast<float>(std::uint32_t(bits))) : std::bit_cast<double>(bits);
}

// The reverse of floatingValue: a float's pattern ends up in the low 32 bits with the upper half
// zero, ready to be written as 4 bytes.
std::uint64_t floatingBits(double value, std::size_t size)
{
    return size == 4 ? std::bit_cast<std::uint32_t>(float(value)) : std::bit_cast<std::uint64_t>(value);
}

// Reads one part at the cursor and stores it in `start`. It relies on being called in list order,
// since some cases use widths that earlier calls stored in the layout.
void readPart(HeaderPart part, ChunkCursor& in, ChunkStart& start)
{
    Layout& layout = start.layout;
    const std::size_t at = in.Offset();
    switch (part) {
    case HeaderPart::Format:
        if (const std::uint8_t format = in.Byte("format"); format != 0)
            in.Fail(at, "format " + hexByte(format) + " is not the official 0x00");
        break;
    case HeaderPart::Endianness: {
        const std::uint8_t endianness = in.Byte("endianness");
        if (endianness > 1)
            in.Fail(at, "endianness byte " + hexByte(endianness) + " is not 0 or 1");
        layout.endian = endianness == 1 ? Endian::Little : Endian::Big;
        // Up to here only single bytes were read, so the cursor's initial byte order did not
        // matter; the 5.0 test number and everything after the header depend on it.
        in.SetLittleEndian(endianness == 1);
        break;
    }
    case HeaderPart::IntSize: layout.intSize = width(in, "size of int"); break;
    case HeaderPart::SizeTSize: layout.sizeTSize = width(in, "size of size_t"); break;
    case HeaderPart::InstructionSize: layout.instructionSize = width(in, "size of Instruction"); break;
    case HeaderPart::FieldWidths:
        // Kept without a check, so that a conversion can write the same four widths back.
        std::copy_n(in.Skip(4, "instruction field widths"), 4, layout.fieldWidths.begin());
        break;
    case HeaderPart::NumberSize: layout.numberSize = width(in, "size of lua_Number"); break;
    case HeaderPart::IntegralFlag: {
        const std::uint8_t integral = in.Byte("integral flag");
        if (integral > 1)
            in.Fail(at, "integral flag " + hexByte(integral) + " is not 0 or 1");
        layout.integralNumbers = integral == 1;
        break;
    }
    case HeaderPart::Tail:
        if (!std::equal(TailBytes, TailBytes + 6, in.Skip(6, "header check bytes")))
            in.Fail(at, "header check bytes are not 19 93 0D 0A 1A 0A");
        break;
    case HeaderPart::IntegerSize: layout.integerSize = width(in, "size of lua_Integer"); break;
    case HeaderPart::TestNumber: {
        // The 5.0 loader compares the test number as a long: the fraction is not checked.
        const double value = floatingValue(in.Unsigned(layout.numberSize, "test number"), layout.numberSize);
        // The comparison also holds for 4-byte numbers: floats of this size are 2 apart, so
        // 31415926.5358... is stored as 31415926, which truncates to the same value as the double.
        if (!(std::trunc(value) == std::trunc(TestNumberValue)))
            in.Fail(at, "test number does not read as 31415926 with " +
                            std::to_string(layout.numberSize) + "-byte floating-point numbers");
        break;
    }
    case HeaderPart::CheckInteger: {
        // These versions have no endianness byte, so the order is found by trying both. With 4
        // bytes, 78 56 00 00 gives 0x5678 as little-endian, and 00 00 56 78 gives it as
        // big-endian.
        const std::uint8_t* bytes = in.Skip(layout.integerSize, "LUAC_INT");
        if (LoadUnsigned(bytes, layout.integerSize, true) == CheckIntegerValue)
            layout.endian = Endian::Little;
        else if (LoadUnsigned(bytes, layout.integerSize, false) == CheckIntegerValue)
            layout.endian = Endian::Big;
        else
            in.Fail(at, "LUAC_INT does not read as 0x5678 in either byte order");
        in.SetLittleEndian(layout.endian == Endian::Little);
        break;
    }
    case HeaderPart::CheckNumber: {
        const double value = floatingValue(in.Unsigned(layout.numberSize, "LUAC_NUM"), layout.numberSize);
        // An exact comparison works for both widths because 370.5 has no rounding error even as a
        // float.
        if (value != CheckNumberValue)
            in.Fail(at, "LUAC_NUM does not read as 370.5 with " + std::to_string(layout.numberSize) +
                            "-byte floating-point numbers");
        break;
    }
    case HeaderPart::MainUpvalues: start.mainUpvalues = in.Byte("main function's upvalue count"); break;
    }
}

// Writes one part in the form readPart accepts. Multi-byte values go out in the sink's own byte
// order, so the caller must have created `out` with the order that `layout.endian` names;
// otherwise the header would contradict itself.
void writePart(HeaderPart part, const Layout& layout, std::uint8_t mainUpvalues, ChunkSink& out)
{
    switch (part) {
    case HeaderPart::Format: out.Byte(0); break;
    case HeaderPart::Endianness: out.Byte(layout.endian == Endian::Little ? 1 : 0); break;
    case HeaderPart::IntSize: out.Byte(layout.intSize); break;
    case HeaderPart::SizeTSize: out.Byte(layout.sizeTSize); break;
    case HeaderPart::InstructionSize: out.Byte(layout.instructionSize); break;
    case HeaderPart::FieldWidths: out.Copy(layout.fieldWidths.data(), 4); break;
    case HeaderPart::NumberSize: out.Byte(layout.numberSize); break;
    case HeaderPart::IntegralFlag: out.Byte(layout.integralNumbers ? 1 : 0); break;
    case HeaderPart::Tail: out.Copy(TailBytes, 6); break;
    case HeaderPart::IntegerSize: out.Byte(layout.integerSize); break;
    case HeaderPart::TestNumber:
        out.Unsigned(floatingBits(TestNumberValue, layout.numberSize), layout.numberSize);
        break;
    case HeaderPart::CheckInteger: out.Unsigned(CheckIntegerValue, layout.integerSize); break;
    case HeaderPart::CheckNumber:
        out.Unsigned(floatingBits(CheckNumberValue, layout.numberSize), layout.numberSize);
        break;
    case HeaderPart::MainUpvalues: out.Byte(mainUpvalues); break;
    }
}

} // namespace

std::size_t CommentLineLength(std::span<const std::uint8_t> bytes, bool& noLineEnd) noexcept
{
    noLineEnd = false;
    if (bytes.empty() || bytes[0] != '#')
        return 0;
    // For "#!x\n" the line end is at index 3 and the result is 4, the offset of the first chunk
    // byte.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t('\n'));
    if (end == bytes.end()) {
        noLineEnd = true;
        return bytes.size();
    }
    return std::size_t(end - bytes.begin()) + 1;
}

ChunkStart ReadChunkStart(std::span<const std::uint8_t> bytes)
{
    ChunkStart start;
    bool noLineEnd = false;
    start.prefixBytes = CommentLineLength(bytes, noLineEnd);
    if (noLineEnd)
        throw Error::At(ErrorKind::Chunk, 0, "only a '#' line, no chunk after it");
    ChunkCursor in(bytes, start.prefixBytes, true);
    const std::size_t at = in.Offset();
    // Three bytes are enough to recognise LuaJIT, so its own message comes before the four-byte
    // signature check, which it would fail anyway.
    in.Need(3, "signature");
    if (in.Here()[0] == 0x1B && in.Here()[1] == 0x4C && in.Here()[2] == 0x4A)
        in.Fail(at, "LuaJIT bytecode: its numbers are always 8-byte doubles; nothing to convert");
    in.Need(4, "signature");
    if (!std::equal(Signature, Signature + 4, in.Here()))
        in.Fail(at, "not a Lua chunk (no signature 1B 4C 75 61)");
    in.Skip(4, "signature");

    const std::size_t versionAt = in.Offset();
    start.layout.version = in.Byte("version");
    // Must come before headerParts, which would treat an unknown version as 5.4.
    if (start.layout.version < 0x50 || start.layout.version > 0x54)
        in.Fail(versionAt, "version " + hexByte(start.layout.version) + " is not Lua 5.0 to 5.4 (0x50 to 0x54)");
    for (const HeaderPart part : headerParts(start.layout.version))
        readPart(part, in, start);
    // The cursor counts from the start of the input, so this offset includes a '#' line.
    start.functionAt = in.Offset();
    return start;
}

// Checks nothing: version and widths must already be valid. The longest header is 5.3 with 8-byte
// numbers and integers: 5 bytes of signature and version, 12 of format, tail and sizes, 16 of
// check values and 1 upvalue count, 34 in all, within MaxHeaderBytes.
void WriteChunkHeader(const Layout& layout, std::uint8_t mainUpvalues, ChunkSink& out)
{
    out.Copy(Signature, 4);
    out.Byte(layout.version);
    for (const HeaderPart part : headerParts(layout.version))
        writePart(part, layout, mainUpvalues, out);
}
