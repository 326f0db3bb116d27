// The reader of every Lua version on bytes that are not a whole chunk: every
// truncation, counts beyond the input, nesting, unknown constant types and
// header fields; and what it keeps around a chunk ('#' line, trailing bytes).

#include "ErrorOf.h"
#include "LayoutChunkBuilder.h"
#include "LayoutTrees.h"

#include "ConvertChunk.h"
#include "Error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies into a vector so that a converted buffer can be compared directly with a built chunk.
std::vector<std::uint8_t> bytesOf(const ByteBuffer& buffer)
{
    return {buffer.begin(), buffer.end()};
}

// The chunk layouts the bad-input tests use: the host's, and a 32-bit big-endian float one.
std::vector<Layout> someLayouts(std::uint8_t version)
{
    Layout game = HostLayout(version);
    game.endian = Endian::Big;
    game.sizeTSize = 4;
    game.instructionSize = 4;
    game.numberSize = 4;
    // Only the headers of 5.3 and 5.4 state a size for lua_Integer.
    if (version >= 0x53)
        game.integerSize = 4;
    // A 5.4 header carries no size of size_t, so a reader cannot learn a 4 from it. The value
    // returns to 8 because the hash-line test compares the layout it reads with this one for
    // equality.
    if (version == 0x54)
        game.sizeTSize = 8;
    // The order matters: callers take index 0 as the host's layout and index 1 as the foreign one.
    return {HostLayout(version), game};
}

// For each version and layout, cuts a chunk at each length short of whole. Inspecting and
// converting must both fail as a bad chunk, with the same message, so the conversion adds no
// reading rules of its own.
TEST(BadLayoutChunk, EveryTruncationFailsWithAnOffsetInside)
{
    for (const std::uint8_t version : lc::Versions) {
        for (const Layout& layout : someLayouts(version)) {
            const std::vector<std::uint8_t> chunk = lc::Builder(layout).Build(lc::RichTree(version));
            for (std::size_t size = 0; size < chunk.size(); ++size) {
                SCOPED_TRACE(lc::LayoutName(layout) + " cut to " + std::to_string(size));
                // The span only narrows the view; nothing is copied, and `chunk` must outlive it.
                const std::span<const std::uint8_t> cut(chunk.data(), size);
                const Error inspect = ErrorOf([&] { (void)InspectChunk(cut); });
                EXPECT_EQ(inspect.Kind(), ErrorKind::Chunk);
                ASSERT_TRUE(inspect.Offset());
                // The offset may equal the cut size, which is where a field that is missing
                // altogether would begin.
                EXPECT_LE(*inspect.Offset(), size);
                const Error convert = ErrorOf([&] { (void)ConvertChunk(cut, HostLayout(version)); });
                EXPECT_EQ(convert.Kind(), ErrorKind::Chunk);
                EXPECT_EQ(convert.Message(), inspect.Message());
            }
        }
    }
}

// Spoils the main function's constant count, first with a huge positive value and then with -1.
// Both must be reported at the count itself, before constants are read on the strength of it.
TEST(BadLayoutChunk, CountsBeyondTheInputAndNegativeCountsFail)
{
    for (const std::uint8_t version : lc::Versions) {
        SCOPED_TRACE(lc::VersionName(version));
        Layout layout = HostLayout(version);
        lc::Builder builder(layout);
        const std::vector<std::uint8_t> chunk = builder.Build(lc::RichTree(version));
        // The builder records this while building, so it is valid only after Build and only for
        // that chunk.
        const std::size_t at = builder.constantCounts.at(0);
        std::vector<std::uint8_t> huge = chunk;
        // A 5.4 count is a varint of seven bits a byte, so the new one has another length and has
        // to replace the old by erase and insert. Erasing a single byte relies on the original
        // count being below 128.
        if (version == 0x54) {
            // 16777215, the most Lua's loader reads as a count
            huge.erase(huge.begin() + std::ptrdiff_t(at));
            // High group first, with the top bit marking the last byte: 7 * 2^21 + 127 * 2^14 +
            // 127 * 2^7 + 127 = 16777215.
            huge.insert(huge.begin() + std::ptrdiff_t(at), {0x07, 0x7F, 0x7F, 0xFF});
        } else {
            // Other versions store a four-byte int, patched in place: FF FF FF 7F in little-endian
            // order is 2147483647, the largest positive count.
            huge[at] = 0xFF, huge[at + 1] = 0xFF, huge[at + 2] = 0xFF, huge[at + 3] = 0x7F;
        }
        const Error tooMany = ErrorOf([&] { (void)InspectChunk(huge); });
        EXPECT_EQ(tooMany.Offset(), at);
        EXPECT_TRUE(tooMany.Message().starts_with("constant count ")) << tooMany.Message();
        EXPECT_TRUE(tooMany.Message().find("is more than the rest of the file holds") != std::string::npos);
        // A varint has no sign, so 5.4 has no negative count to try.
        if (version == 0x54)
            continue;
        std::vector<std::uint8_t> negative = chunk;
        negative[at] = 0xFF, negative[at + 1] = 0xFF, negative[at + 2] = 0xFF, negative[at + 3] = 0xFF;
        const Error below = ErrorOf([&] { (void)InspectChunk(negative); });
        EXPECT_EQ(below.Offset(), at);
        EXPECT_EQ(below.Message(), "negative constant count -1");
    }
}

// A count or a length that does not read is a chunk that does not read, even
// where the target could not hold it either.
TEST(BadLayoutChunk, CountsThatDoNotReadAreNotCountsThatDoNotFit)
{
    // The source layout has eight-byte counts and lengths, the target four-byte ones. A value of
    // 2^40 is therefore both beyond the input and beyond the target, and the test settles which
    // error is given.
    Layout wide = HostLayout(0x51);
    wide.intSize = 8;
    Layout narrow = wide;
    narrow.intSize = 4;
    narrow.sizeTSize = 4;
    lc::Builder builder(wide);
    const std::vector<std::uint8_t> chunk = builder.Build(lc::Function{.source = "@s.lua"});
    std::vector<std::uint8_t> count = chunk;
    // The function has no constants, so the count was zero. Setting byte 5 of a little-endian
    // field adds 2^(8 * 5).
    count[builder.constantCounts[0] + 5] = 1; // 2^40
    std::vector<std::uint8_t> length = chunk;
    // The length field follows the 12-byte header. It held 7, six characters and the closing zero,
    // and becomes 2^40 + 7.
    length[12 + 5] = 1; // the source's length
    for (const std::vector<std::uint8_t>& bad : {count, length}) {
        const Error error = ErrorOf([&] { (void)ConvertChunk(bad, narrow); });
        // The kind must blame the chunk, not the target: another layout would not help this input.
        EXPECT_EQ(error.Kind(), ErrorKind::Chunk);
        EXPECT_TRUE(error.Message().find("is more than the rest of the file holds") != std::string::npos)
            << error.Message();
    }
}

// Builds `depth` functions, each the only child of the next, from the innermost outwards. Depth 3
// wraps twice; depths 0 and 1 both give a single function.
lc::Function chain(std::size_t depth)
{
    lc::Function f{.hasSource = false};
    for (std::size_t k = 1; k < depth; ++k) {
        lc::Function outer{.hasSource = false};
        // Moved rather than copied, as a copy at each step would duplicate the whole chain built
        // so far. The moved-from `f` is assigned anew on the next line before it is used again.
        outer.nested.push_back(std::move(f));
        f = std::move(outer);
    }
    return f;
}

// Pins the limit from both sides, 200 levels read and 201 refused, for each version, so that no
// version's reader has a bound of its own.
TEST(BadLayoutChunk, NestingIsBoundedAt200Levels)
{
    for (const std::uint8_t version : lc::Versions) {
        SCOPED_TRACE(lc::VersionName(version));
        const Layout layout = HostLayout(version);
        EXPECT_EQ(InspectChunk(lc::Builder(layout).Build(chain(200))).functions, 200u);
        const Error deep = ErrorOf([&] { (void)InspectChunk(lc::Builder(layout).Build(chain(201))); });
        EXPECT_EQ(deep.Kind(), ErrorKind::Chunk);
        EXPECT_EQ(deep.Message(), "functions nested deeper than 200 levels");
    }
}

TEST(BadLayoutChunk, OnlyTheVersionsConstantTypesRead)
{
    // The tags each version reads, one row per version. The loop below uses one index for this
    // table and lc::Versions, so the rows must keep that array's order.
    const std::vector<std::vector<int>> known = {
        {0x00, 0x03, 0x04},                         // 5.0
        {0x00, 0x01, 0x03, 0x04},                   // 5.1
        {0x00, 0x01, 0x03, 0x04},                   // 5.2
        {0x00, 0x01, 0x03, 0x04, 0x13, 0x14},       // 5.3
        {0x00, 0x01, 0x03, 0x04, 0x11, 0x13, 0x14}, // 5.4
    };
    for (std::size_t v = 0; v < 5; ++v) {
        const std::uint8_t version = lc::Versions[v];
        lc::Builder builder(HostLayout(version));
        lc::Function f{.hasSource = false};
        f.constants = {lc::Nil{}};
        const std::vector<std::uint8_t> chunk = builder.Build(f);
        // The tag follows the count, which takes one varint byte in 5.4 and a four-byte int in the
        // other versions.
        const std::size_t tagAt = builder.constantCounts[0] + (version == 0x54 ? 1 : 4);
        for (int tag = 0; tag < 256; ++tag) {
            std::vector<std::uint8_t> patched = chunk;
            patched[tagAt] = std::uint8_t(tag);
            // A known tag may still fail to read: a number's tag, for instance, takes the bytes
            // after it as its value and upsets the fields behind. Only a refusal of the tag itself
            // counts as unknown.
            bool unknown = false;
            try {
                (void)InspectChunk(patched);
            } catch (const Error& error) {
                // Tag 1 in a 5.0 chunk is refused with its own wording, and it counts as unknown
                // because the 5.0 row lacks it.
                unknown = error.Message() == "unknown constant type " + std::to_string(tag) ||
                          (version == 0x50 && error.Message() == "boolean constant in a Lua 5.0 chunk");
                if (unknown) {
                    EXPECT_EQ(error.Offset(), tagAt);
                }
            }
            const bool isKnown = std::find(known[v].begin(), known[v].end(), tag) != known[v].end();
            // Compares both ways, so a tag wrongly accepted fails as surely as one wrongly
            // refused.
            EXPECT_EQ(unknown, !isKnown) << lc::VersionName(version) << " tag " << tag;
        }
    }
}

// A header byte and the values of it that read.
struct HeaderByte {
    const char* name;
    std::uint8_t version;
    std::size_t offset;
    // The values that read while all other bytes stay those of a host-layout chunk. A value legal
    // in itself is left out if it makes a later header field read wrongly.
    std::vector<int> accepted;
    const char* says;             // the start of the refusal
    std::vector<int> otherwise{}; // refused for what they make of a later field
};

std::vector<HeaderByte> headerBytes()
{
    const std::vector<int> widths = {4, 8};
    // Offsets count from the first signature byte. Where a header carries a check value, changing
    // an earlier size or byte order spoils it, so 5.0 takes only endianness 1, while 5.1 has no
    // check value and takes 0 and 1. In the check rows the byte is one of the value's own: 0x5678
    // in little-endian order begins 78 56, so 0x78 stands at 17 in 5.3 and 0x56 at 16 in 5.4.
    return {
        {"Lua50Endianness", 0x50, 5, {1}, "endianness byte", {0}},
        {"Lua50SizeOfInt", 0x50, 6, widths, "size of int is"},
        {"Lua50SizeOfSizeT", 0x50, 7, widths, "size of size_t is"},
        {"Lua50SizeOfInstruction", 0x50, 8, widths, "size of Instruction is"},
        {"Lua50SizeOfNumber", 0x50, 13, {8}, ""}, // 4 reads the test number wrongly
        {"Lua51Format", 0x51, 5, {0}, "format"},
        {"Lua51Endianness", 0x51, 6, {0, 1}, "endianness byte"},
        {"Lua51SizeOfNumber", 0x51, 10, widths, "size of lua_Number is"},
        {"Lua51IntegralFlag", 0x51, 11, {0, 1}, "integral flag"},
        {"Lua52SizeOfSizeT", 0x52, 8, widths, "size of size_t is"},
        {"Lua52Tail", 0x52, 14, {0x0D}, "header check bytes"},
        {"Lua53Tail", 0x53, 6, {0x19}, "header check bytes"},
        {"Lua53SizeOfInt", 0x53, 12, widths, "size of int is"},
        {"Lua53SizeOfInteger", 0x53, 15, {8}, ""}, // 4 reads LUAC_INT wrongly
        {"Lua53CheckInteger", 0x53, 17, {0x78}, "LUAC_INT does not read as 0x5678"},
        {"Lua53CheckNumber", 0x53, 31, {0x77}, "LUAC_NUM does not read as 370.5"},
        {"Lua54SizeOfInstruction", 0x54, 12, widths, "size of Instruction is"},
        {"Lua54SizeOfNumber", 0x54, 14, {8}, ""},
        {"Lua54CheckInteger", 0x54, 16, {0x56}, "LUAC_INT does not read as 0x5678"},
    };
}

// Tries all 256 values of each listed byte, the original among them. ReadLayout stops after the
// header, so a value such as the other endianness in 5.1 is accepted although the function behind
// it would no longer make sense.
TEST(BadLayoutChunk, HeaderBytesAreChecked)
{
    for (const HeaderByte& h : headerBytes()) {
        const std::vector<std::uint8_t> chunk = lc::Builder(HostLayout(h.version)).Build(lc::RichTree(h.version));
        for (int value = 0; value < 256; ++value) {
            SCOPED_TRACE(std::string(h.name) + " = " + std::to_string(value));
            std::vector<std::uint8_t> patched = chunk;
            patched[h.offset] = std::uint8_t(value);
            const bool accepted = std::find(h.accepted.begin(), h.accepted.end(), value) != h.accepted.end();
            try {
                (void)ReadLayout(patched);
                // Arriving here means nothing was thrown, so the value must be a listed one; the
                // catch below checks the opposite.
                EXPECT_TRUE(accepted);
            } catch (const Error& error) {
                EXPECT_FALSE(accepted) << error.Message();
                EXPECT_EQ(error.Kind(), ErrorKind::Chunk);
                // Values in `otherwise` must still be refused as a bad chunk; only the wording is
                // left open, because the complaint is about a later field.
                if (std::find(h.otherwise.begin(), h.otherwise.end(), value) == h.otherwise.end()) {
                    EXPECT_TRUE(error.Message().starts_with(h.says)) << error.Message();
                }
            }
        }
    }
}

TEST(BadLayoutChunk, VersionsOutside50To54AreRefused)
{
    // One 5.1 chunk serves all values, and only its version byte changes. Versions 0x50 to 0x54
    // are skipped, as their headers differ and this test is about the byte alone.
    std::vector<std::uint8_t> chunk = lc::Builder(HostLayout(0x51)).Build(lc::Function{});
    for (int version = 0; version < 256; ++version) {
        chunk[4] = std::uint8_t(version);
        if (version >= 0x50 && version <= 0x54)
            continue;
        const Error error = ErrorOf([&] { (void)ReadLayout(chunk); });
        EXPECT_EQ(error.Offset(), 4u);
        EXPECT_TRUE(error.Message().ends_with("is not Lua 5.0 to 5.4 (0x50 to 0x54)")) << error.Message();
    }
}

// The bytes are written as a string for readability and copied to unsigned bytes before the call.
struct ClassifyCase {
    const char* name;
    std::string bytes;
    ChunkKind kind;
};

TEST(ChunkKinds, TheSignatureNamesTheKind)
{
    // A leading '#' line is passed over up to its newline, and the signature is looked for right
    // after it. With no newline, nothing follows to classify. A signature must be complete: 1B 4C
    // 75 without the final 61 is not Lua.
    const std::vector<ClassifyCase> cases = {
        {"Empty", "", ChunkKind::Empty},
        {"Lua", "\x1BLua\x51", ChunkKind::Lua},
        {"LuaAfterAHashLine", "#!/usr/bin/lua\n\x1BLua\x53", ChunkKind::Lua},
        {"LuaJit", "\x1BLJ\x02", ChunkKind::LuaJit},
        {"LuaJitAfterAHashLine", "# x\n\x1BLJ", ChunkKind::LuaJit},
        {"OnlyAHashLine", "#!/usr/bin/lua", ChunkKind::NotAChunk},
        {"HashLineThenText", "#\nprint(1)", ChunkKind::NotAChunk},
        {"Text", "print(1)", ChunkKind::NotAChunk},
        {"SignatureCutShort", "\x1BLu", ChunkKind::NotAChunk},
        {"OneEscape", "\x1B", ChunkKind::NotAChunk},
    };
    for (const ClassifyCase& c : cases) {
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(ClassifyChunk(bytes), c.kind) << c.name;
    }
    const std::string luaJit = "\x1BLJ\x02\x00";
    const Error error = ErrorOf([&] {
        (void)ReadLayout(std::vector<std::uint8_t>(luaJit.begin(), luaJit.end()));
    });
    EXPECT_EQ(error.Message(), "LuaJIT bytecode: its numbers are always 8-byte doubles; nothing to convert");
}

// The line must pass through byte for byte, with the chunk behind it converted as if it stood
// alone. The expected output is the same line followed by the same tree built directly in the
// target layout, so the converter is not checked against itself.
TEST(AroundTheChunk, AHashLineIsKeptAndTheChunkAfterItConverted)
{
    const std::string line = "#!/usr/bin/env lua\n";
    for (const std::uint8_t version : lc::Versions) {
        SCOPED_TRACE(lc::VersionName(version));
        const std::vector<Layout> layouts = someLayouts(version);
        const lc::Function tree = lc::RichTree(version);
        std::vector<std::uint8_t> input(line.begin(), line.end());
        const std::vector<std::uint8_t> game = lc::Builder(layouts[1]).Build(tree);
        input.insert(input.end(), game.begin(), game.end());
        std::vector<std::uint8_t> expected(line.begin(), line.end());
        const std::vector<std::uint8_t> host = lc::Builder(layouts[0]).Build(tree);
        expected.insert(expected.end(), host.begin(), host.end());

        const ConvertedLayout converted = ConvertChunk(input, layouts[0]);
        EXPECT_EQ(bytesOf(converted.bytes), expected);
        // The prefix includes the newline: 18 characters and the line end make 19 bytes here.
        EXPECT_EQ(converted.input.prefixBytes, line.size());
        // Inspecting passes over the line too and must find the foreign layout behind it.
        EXPECT_EQ(InspectChunk(input).layout, layouts[1]);
        // Offsets are the file's: a cut chunk fails past the line.
        const Error error = ErrorOf([&] {
            (void)InspectChunk(std::span<const std::uint8_t>(input.data(), line.size() + 12));
        });
        // The input was cut 12 bytes after the line, which in 5.1 is just past the header and in
        // the other versions inside it. An offset counted from the signature instead of the file's
        // start could fall below the line's length.
        EXPECT_GE(*error.Offset(), line.size());
    }
    const std::string onlyLine = "#!/usr/bin/lua";
    // Without a newline the whole input belongs to the line, which gets its own message rather
    // than a complaint about a signature.
    EXPECT_EQ(ErrorOf([&] {
                  (void)ReadLayout(std::vector<std::uint8_t>(onlyLine.begin(), onlyLine.end()));
              }).Message(),
              "only a '#' line, no chunk after it");
}

TEST(AroundTheChunk, BytesAfterTheMainFunctionAreCopiedAndCounted)
{
    const std::string tail = "\x00junk\x1BLua";
    for (const std::uint8_t version : lc::Versions) {
        SCOPED_TRACE(lc::VersionName(version));
        const std::vector<Layout> layouts = someLayouts(version);
        const lc::Function tree = lc::RichTree(version);
        std::vector<std::uint8_t> input = lc::Builder(layouts[1]).Build(tree);
        input.insert(input.end(), tail.begin(), tail.end());
        std::vector<std::uint8_t> expected = lc::Builder(layouts[0]).Build(tree);
        expected.insert(expected.end(), tail.begin(), tail.end());

        const ConvertedLayout converted = ConvertChunk(input, layouts[0]);
        EXPECT_EQ(bytesOf(converted.bytes), expected);
        EXPECT_EQ(converted.input.trailingBytes, tail.size());
        // The target is the chunk's own layout, so the result is flagged as unchanged and its
        // bytes equal the input.
        const ConvertedLayout same = ConvertChunk(input, layouts[1]);
        EXPECT_TRUE(same.unchanged);
        EXPECT_EQ(bytesOf(same.bytes), input);
        EXPECT_EQ(same.input.trailingBytes, tail.size());
    }
}

// 5.4's variable-length integers: read as Lua's loader reads them and copied as they stand.
TEST(Lua54Varints, LongAndNonCanonicalFormsAreKeptAndOverflowRefused)
{
    Layout wide = HostLayout(0x54);
    Layout narrow = wide;
    // Smaller numbers and the other byte order force a real conversion, while varints, which have
    // neither width nor byte order, must come through as they were.
    narrow.numberSize = 4;
    narrow.endian = Endian::Big;

    // Counts and sizes across the one- and two-byte forms.
    lc::Function many{.hasSource = false};
    // With the six strings below this makes 136 constants, so the count itself needs two varint
    // bytes; one byte holds up to 127.
    many.constants.assign(130, lc::Float{2.0});
    // The stored size is the length plus one, so 126 characters still fit one byte and 127 need
    // two; 16383 characters give 16384, the first size to need three.
    for (std::size_t length : {125u, 126u, 127u, 128u, 16383u, 16384u})
        many.constants.push_back(lc::MakeString(std::string(length, 'x'), length > 40));
    // Also 128 entries for a two-byte count. The four bytes of the instruction differ, so a
    // missing or doubled byte swap shows.
    many.code.assign(128, 0x01020304);
    EXPECT_EQ(bytesOf(ConvertChunk(lc::Builder(wide).Build(many), narrow).bytes), lc::Builder(narrow).Build(many));

    lc::Builder builder(wide);
    const std::vector<std::uint8_t> chunk = builder.Build(lc::Function{.hasSource = false, .lineDefined = 5});
    const std::size_t at = builder.lineDefined.at(0);
    ASSERT_EQ(chunk[at], 0x85);
    // Returns a copy of the chunk with the line number's varint replaced, so the cases do not
    // build on one another.
    auto withLine = [&](std::vector<std::uint8_t> varint) {
        std::vector<std::uint8_t> patched = chunk;
        patched.erase(patched.begin() + std::ptrdiff_t(at));
        patched.insert(patched.begin() + std::ptrdiff_t(at), varint.begin(), varint.end());
        return patched;
    };
    // Leading zero groups: read as 5, and written as they stand, both ways.
    const std::vector<std::uint8_t> padded = withLine({0x00, 0x00, 0x85});
    const ConvertedLayout there = ConvertChunk(padded, narrow);
    const ConvertedLayout back = ConvertChunk(there.bytes, wide);
    EXPECT_EQ(bytesOf(back.bytes), padded);
    // The largest line Lua's loader takes (it refuses a value once 7 more bits could pass INT_MAX).
    EXPECT_NO_THROW((void)InspectChunk(withLine({0x07, 0x7F, 0x7F, 0x7E, 0xFF})));
    // The limit is tested before the last group is added: 07 7F 7F 7F already makes 16777215,
    // which is INT_MAX >> 7, so the first value is refused although 2147483520 would fit. The
    // second is 2^31. The third carries 77 bits, more than a 64-bit value can hold, so the check
    // has to come before the shift.
    for (const std::vector<std::uint8_t>& tooLarge :
         {std::vector<std::uint8_t>{0x07, 0x7F, 0x7F, 0x7F, 0x80}, {0x08, 0x00, 0x00, 0x00, 0x80},
          {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF}}) {
        const Error error = ErrorOf([&] { (void)InspectChunk(withLine(tooLarge)); });
        // The error points to the varint's first byte, not to the one where the value grew too
        // large.
        EXPECT_EQ(error.Offset(), at);
        EXPECT_EQ(error.Message(), "line defined is too large");
    }
    // No last byte: the input ends inside the varint.
    std::vector<std::uint8_t> open(chunk.begin(), chunk.begin() + std::ptrdiff_t(at));
    // Neither byte has the top bit set, so the reader still expects another when the input ends.
    open.insert(open.end(), {0x01, 0x02});
    EXPECT_TRUE(ErrorOf([&] { (void)InspectChunk(open); }).Message().starts_with("truncated: line defined"));
}

// 5.3's strings: one byte of size, or FF and a size_t; the form is kept.
TEST(Lua53Strings, BothFormsConvertAndKeepTheirForm)
{
    Layout wide = HostLayout(0x53);
    Layout narrow = wide;
    narrow.sizeTSize = 4;
    narrow.endian = Endian::Big;
    lc::Function strings{.hasSource = false};
    // The size byte holds the length plus one, and FF is the mark of the long form. So 253
    // characters are the most the short form takes (FE), and 254 already need FF and a size_t.
    for (std::size_t length : {0u, 1u, 253u, 254u, 255u, 70000u})
        strings.constants.push_back(lc::MakeString(std::string(length, 's'), length > 40));
    EXPECT_EQ(bytesOf(ConvertChunk(lc::Builder(wide).Build(strings), narrow).bytes),
              lc::Builder(narrow).Build(strings));

    // "ab" written the long way (FF, then a size_t of 3), as a loader reads it too.
    lc::Builder builder(wide);
    std::vector<std::uint8_t> chunk = builder.Build(lc::Function{.hasSource = false, .constants = {lc::Str{"ab"}}});
    // Past the four-byte constant count and the string's one-byte type tag.
    const std::size_t sizeAt = builder.constantCounts[0] + 4 + 1;
    ASSERT_EQ(chunk[sizeAt], 3);
    chunk[sizeAt] = 0xFF;
    // The size_t goes right after the FF, eight bytes in little-endian order to match the wide
    // layout. Its 3 is the two characters plus one, as in the short form.
    chunk.insert(chunk.begin() + std::ptrdiff_t(sizeAt) + 1, {3, 0, 0, 0, 0, 0, 0, 0});
    const ConvertedLayout there = ConvertChunk(chunk, narrow);
    // The same index serves the converted chunk, because the layouts differ only in size_t width
    // and byte order and no size_t comes before this string.
    EXPECT_EQ(there.bytes[sizeAt], 0xFF);
    // Going back widens the size_t to eight bytes again. Equality shows that neither direction
    // shortened the string to the one-byte form, though its size would fit.
    EXPECT_EQ(bytesOf(ConvertChunk(there.bytes, wide).bytes), chunk);
}

} // namespace
