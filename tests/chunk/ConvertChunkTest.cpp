// Conversions between the layouts of every Lua version, on chunks built in
// code: every layout to every other gives exactly what a build of that layout
// writes, values that do not fit the target fail naming them, and doubles
// that become floats are rounded as a compiler's cast rounds and reported.

#include "LayoutChunkBuilder.h"
#include "LayoutTrees.h"

#include "ConvertChunk.h"
#include "Error.h"
#include "SingleToDouble.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Copies the converted bytes into the type the builder returns, so that gtest can compare the two
// directly.
std::vector<std::uint8_t> bytesOf(const ByteBuffer& buffer)
{
    return {buffer.begin(), buffer.end()};
}

// Takes the first layout listed for the version as a starting point, so the list must not be
// empty. Fields that a caller does not set afterwards, such as the byte order in with(), come from
// that entry.
Layout layoutOf(std::uint8_t version)
{
    Layout l = lc::AllLayouts(version).front();
    return l;
}

TEST(ConvertChunkLayouts, EveryLayoutToEveryOtherGivesThatLayoutsChunk)
{
    for (const std::uint8_t version : lc::Versions) {
        const lc::Function tree = lc::RichTree(version);
        const std::vector<Layout> layouts = lc::AllLayouts(version);
        // Each layout is built once up front; chunks[i] then serves both as the input for
        // layouts[i] and as the expected output when layouts[i] is the target.
        std::vector<std::vector<std::uint8_t>> chunks;
        for (const Layout& l : layouts)
            chunks.push_back(lc::Builder(l).Build(tree));
        for (std::size_t a = 0; a < layouts.size(); ++a) {
            const lc::TreeCounts counts = lc::RichTreeCounts(version);
            // Inspection gets the bytes alone, so the layout it reports has to come from the chunk
            // itself. A mismatch aborts the test, since conversions from a misread layout would
            // say nothing.
            const ChunkSummary summary = InspectChunk(chunks[a]);
            ASSERT_EQ(summary.layout, layouts[a]) << lc::LayoutName(layouts[a]);
            EXPECT_EQ(summary.functions, counts.functions);
            EXPECT_EQ(summary.floatConstants, counts.floats);
            EXPECT_EQ(summary.integerConstants, counts.integers);
            EXPECT_EQ(summary.trailingBytes, 0u);
            EXPECT_EQ(summary.prefixBytes, 0u);
            for (std::size_t b = 0; b < layouts.size(); ++b) {
                const ConvertedLayout converted = ConvertChunk(chunks[a], layouts[b]);
                ASSERT_EQ(bytesOf(converted.bytes), chunks[b])
                    << lc::LayoutName(layouts[a]) << " -> " << lc::LayoutName(layouts[b]);
                // Only a layout converted to itself may report unchanged, which relies on the list
                // holding no layout twice.
                EXPECT_EQ(converted.unchanged, a == b);
                EXPECT_EQ(converted.target, layouts[b]);
                // The tree's numbers have to be exactly representable at each number width in the
                // list; a value like 0.1 would be reported here as soon as it was narrowed to a
                // float.
                EXPECT_TRUE(converted.rounded.empty());
                EXPECT_EQ(converted.input.functions, counts.functions);
            }
        }
    }
}

TEST(ConvertChunkLayouts, IntegralNumbersKeepTheirKindAndConvertTheRest)
{
    for (const std::uint8_t version : {0x51, 0x52}) {
        lc::Function tree = lc::RichTree(version);
        // Replaces the tree's constants with whole numbers, including both ends of the signed
        // 32-bit range, so that they fit integral numbers of 4 bytes as well as 8. The indexing
        // below needs RichTree to have at least two nested functions, the first with a nested
        // function of its own.
        tree.constants = {lc::Float{-2147483648.0}, lc::Float{7}, lc::Nil{}, lc::Float{2147483647.0}};
        tree.nested[0].constants = {lc::Float{-1}};
        tree.nested[0].nested[0].constants = {};
        tree.nested[1].constants = {lc::Str{"x"}};
        std::vector<Layout> layouts = lc::AllLayouts(version);
        // Source and target both get the flag, because integral numbers cannot be converted to a
        // floating-point target; fitCases covers that refusal.
        for (Layout& l : layouts)
            l.integralNumbers = true;
        for (const Layout& from : layouts) {
            const std::vector<std::uint8_t> chunk = lc::Builder(from).Build(tree);
            for (const Layout& to : layouts)
                ASSERT_EQ(bytesOf(ConvertChunk(chunk, to).bytes), lc::Builder(to).Build(tree))
                    << lc::LayoutName(from) << " -> " << lc::LayoutName(to);
        }
    }
}

// A conversion that must fail: the chunk, the target and where and why.
struct FitCase {
    const char* name;
    Layout from;
    lc::Function tree;
    // Laid over `from` by ApplyChanges, so a field left unset keeps the source's value.
    LayoutChanges to;
    std::optional<std::size_t> offset; // nullopt: the offset of the first number or integer constant
    const char* says;
    ErrorKind kind = ErrorKind::Conversion;
    bool fromEnd = false;             // `offset` counts back from the end of the chunk
    // Clears the integral flag on the finished target directly, as the changes in `to` are not
    // used for it.
    bool floatingPointTarget = false; // the target's numbers are floating-point
};

// Picks the field through a pointer to member, so a table row can name it inline:
// change(&LayoutChanges::intSize, 4) sets intSize and leaves the other changes empty.
LayoutChanges change(std::optional<std::uint8_t> LayoutChanges::*field, std::uint8_t value)
{
    LayoutChanges changes;
    changes.*field = value;
    return changes;
}

// Pins the widths and the number kind, so that the offsets in the tables hold whichever widths the
// first listed layout has. The byte order is still that layout's. As an example, with(0x51, 4, 4,
// 8, true) has 8-byte integral numbers.
Layout with(std::uint8_t version, std::uint8_t intSize = 4, std::uint8_t instruction = 4,
            std::uint8_t integer = 8, bool integral = false, std::uint8_t number = 8)
{
    Layout l = layoutOf(version);
    l.intSize = intSize;
    // Offsets counted by hand depend on this width: an absent source takes 8 bytes, which puts the
    // line defined of a 5.1 chunk at 12 + 8 = 20.
    l.sizeTSize = 8;
    l.instructionSize = instruction;
    l.integerSize = integer;
    l.integralNumbers = integral;
    l.numberSize = number;
    return l;
}

// Leaves the source out and moves the constants in; the other fields keep the defaults of
// lc::Function.
lc::Function withConstants(std::vector<lc::Constant> constants)
{
    lc::Function f{.hasSource = false};
    f.constants = std::move(constants);
    return f;
}

std::vector<FitCase> fitCases()
{
    // One more than the largest 4-byte int, 2147483647. The source layout needs an 8-byte int, or
    // the value could not be stored in the first place.
    lc::Function bigLine{.hasSource = false, .lineDefined = std::int64_t{1} << 31};
    lc::Function bigPc{.hasSource = false};
    // One below the smallest 4-byte int, -2147483648, so the lower bound is tested as well as the
    // upper one.
    bigPc.locals = {{"v", -(std::int64_t{1} << 31) - 1, 0}};
    // Instructions are limited as unsigned words: 0xFFFFFFFF still fits in 4 bytes, as the edge
    // test below shows, and 0x100000000 is the first that does not.
    lc::Function wideWord{.hasSource = false, .code = {std::uint64_t{1} << 32}};
    return {
        {"Integer2To31IntoFourBytes", with(0x53), withConstants({lc::Integer{std::int64_t{1} << 31}}),
         change(&LayoutChanges::integerSize, 4), std::nullopt, "integer constant 2147483648 does not fit in 4 bytes"},
        {"IntegerBelowInt32Min54", with(0x54), withConstants({lc::Integer{-2147483649}}),
         change(&LayoutChanges::integerSize, 4), std::nullopt, "integer constant -2147483649 does not fit in 4 bytes"},
        {"IntegralNumber2To40", with(0x51, 4, 4, 8, true), withConstants({lc::Float{1099511627776.0}}),
         change(&LayoutChanges::numberSize, 4), std::nullopt, "integer number constant 1099511627776 does not fit in 4 bytes"},
        // header 12, an absent source: an 8-byte size_t
        {"LineDefinedIntoFourByteInt", with(0x51, 8), bigLine, change(&LayoutChanges::intSize, 4), 20,
         "line defined 2147483648 does not fit in a 4-byte int"},
        // header 18, lines 16, 3 bytes, code 16, four counts 32, no source 8, line info 24,
        // a count 8 and the name 10
        {"LocalStartPcIntoFourByteInt", with(0x52, 8), bigPc, change(&LayoutChanges::intSize, 4), 127,
         "local start pc -2147483649 does not fit in a 4-byte int"},
        // 5.0 stores its code last: the one instruction is the chunk's last 8 bytes.
        {"Lua50InstructionOver32Bits", with(0x50, 4, 8), wideWord, change(&LayoutChanges::instructionSize, 4), 8,
         "instruction 0x100000000 does not fit in 4 bytes", ErrorKind::Conversion, true},
        {"IntegralToFloatingPoint", with(0x51, 4, 4, 8, true), withConstants({}),
         {}, 11, "numbers are integers (integral flag 1): they cannot become floating-point",
         ErrorKind::Conversion, false, true},
    };
}

TEST(ConvertChunkFit, ValuesThatDoNotFitFailNamingThem)
{
    for (const FitCase& c : fitCases()) {
        SCOPED_TRACE(c.name);
        // Kept as a named object because its constantTags, filled by Build, are read again when
        // the error's offset is checked.
        lc::Builder builder(c.from);
        const std::vector<std::uint8_t> chunk = builder.Build(c.tree);
        Layout target = ApplyChanges(c.from, c.to);
        // Has to follow ApplyChanges, which would otherwise hand back a target with the source's
        // integral flag still set.
        if (c.floatingPointTarget)
            target.integralNumbers = false;
        try {
            (void)ConvertChunk(chunk, target);
            ADD_FAILURE() << "converted";
        } catch (const Error& error) {
            EXPECT_EQ(error.Kind(), c.kind);
            EXPECT_EQ(error.Message(), c.says);
            // Without an offset in the table, the error must point at the type byte of the first
            // constant, not at its value. With fromEnd the table counts backwards: 8 means
            // chunk.size() - 8, the start of the last 8-byte instruction.
            if (!c.offset)
                EXPECT_EQ(error.Offset(), builder.constantTags.at(0));
            else
                EXPECT_EQ(error.Offset(), c.fromEnd ? chunk.size() - *c.offset : *c.offset);
        }
    }
}

TEST(ConvertChunkFit, ValuesAtTheEdgeOfTheTargetFit)
{
    // The counterpart of the failing cases: -2147483648 and 2147483647 are the last values that 4
    // signed bytes hold, so a bound that is off by one at either end fails here.
    const lc::Function edges = withConstants({lc::Integer{std::numeric_limits<std::int32_t>::min()},
                                              lc::Integer{std::numeric_limits<std::int32_t>::max()}});
    for (const std::uint8_t version : {0x53, 0x54}) {
        const std::vector<std::uint8_t> wide = lc::Builder(with(version)).Build(edges);
        const Layout narrowLayout = with(version, 4, 4, 4);
        EXPECT_EQ(bytesOf(ConvertChunk(wide, narrowLayout).bytes), lc::Builder(narrowLayout).Build(edges));
    }
    // All 32 bits set would be out of range for a signed 4-byte value, so this word passes only if
    // instructions are treated as unsigned.
    lc::Function word{.hasSource = false, .code = {0xFFFFFFFF}};
    const std::vector<std::uint8_t> wide = lc::Builder(with(0x50, 4, 8)).Build(word);
    EXPECT_EQ(bytesOf(ConvertChunk(wide, with(0x50, 4, 4)).bytes), lc::Builder(with(0x50, 4, 4)).Build(word));
}

TEST(ConvertChunkFit, AnotherVersionOrWidthIsRefused)
{
    const std::vector<std::uint8_t> chunk = lc::Builder(with(0x51)).Build(lc::Function{});
    Layout other = with(0x52);
    // A change of version is refused even though the target is a valid layout for its own version;
    // only the error's type is checked here.
    EXPECT_THROW((void)ConvertChunk(chunk, other), Error);
    Layout odd = with(0x51);
    odd.sizeTSize = 2;
    try {
        (void)ConvertChunk(chunk, odd);
        ADD_FAILURE() << "converted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::Conversion);
        EXPECT_EQ(error.Message(), "the target's size of size_t is 2, not 4 or 8");
    }
}

// A double constant and the float it must become.
struct RoundingCase {
    const char* name;
    // Both sides are bit patterns, not values, because NaNs compare unequal to themselves and -0.0
    // equals 0.0.
    std::uint64_t before;
    std::uint32_t after;
    // Whether the conversion must report the constant. For a NaN this means that payload bits were
    // lost; infinity to infinity loses nothing and is not reported.
    bool rounds;
};

std::uint64_t bitsOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// The cases sit on both sides of each rounding boundary. The smallest float subnormal is 2^-149,
// so 2^-150 is a tie that goes to the even pattern 0, while 0.75 * 2^-149 is nearer to 1 unit. A
// NaN payload drops its low 29 bits: 0x20000000 becomes 1 and survives, but a payload of 1 is
// lost. If that leaves a signalling NaN with an empty mantissa, the bits would spell infinity,
// hence the expected 0x7F800001.
std::vector<RoundingCase> roundingCases()
{
    return {
        {"OneTenth", bitsOf(0.1), 0x3DCCCCCD, true},
        {"OneAndAHalf", bitsOf(1.5), 0x3FC00000, false},
        {"NegativeZero", bitsOf(-0.0), 0x80000000, false},
        {"FloatMax", bitsOf(3.4028234663852886e38), 0x7F7FFFFF, false},
        {"JustAboveFloatMaxRoundsDown", bitsOf(3.4028235e38), 0x7F7FFFFF, true},
        {"HalfwayAboveFloatMaxIsInfinity", bitsOf(3.4028235677973366e38), 0x7F800000, true},
        {"BeyondFloatRangeIsInfinity", bitsOf(1e39), 0x7F800000, true},
        {"NegativeBeyondFloatRange", bitsOf(-1e300), 0xFF800000, true},
        {"Infinity", bitsOf(-std::numeric_limits<double>::infinity()), 0xFF800000, false},
        {"BelowHalfTheSmallestSubnormalIsZero", bitsOf(std::ldexp(1.0, -151)), 0x00000000, true},
        {"HalfTheSmallestSubnormalTiesToEven", bitsOf(std::ldexp(1.0, -150)), 0x00000000, true},
        {"ThreeQuartersOfTheSmallestSubnormal", bitsOf(std::ldexp(0.75, -149)), 0x00000001, true},
        {"SmallestSubnormal", bitsOf(std::ldexp(1.0, -149)), 0x00000001, false},
        {"TiesToEvenBetweenOneAndItsSuccessor", bitsOf(1.0 + std::ldexp(1.0, -24)), 0x3F800000, true},
        {"QuietNanPayloadThatFits", 0x7FF8000020000000, 0x7FC00001, false},
        {"SignalingNanPayloadThatFits", 0xFFF4000020000000, 0xFFA00001, false},
        {"QuietNanPayloadCutShort", 0x7FF8000000000001, 0x7FC00000, true},
        {"SignalingNanPayloadOnlyBelowStaysNan", 0x7FF0000000000001, 0x7F800001, true},
    };
}

// Where the float of constant `index` is in a chunk of `layout` built from `tree`.
std::size_t floatAt(const Layout& layout, const lc::Function& tree, std::size_t index)
{
    // Builds the whole tree just to learn the offsets. The tag is the constant's type byte, so its
    // value starts one byte later; at() throws if the tree has no such constant.
    lc::Builder builder(layout);
    (void)builder.Build(tree);
    return builder.constantTags.at(index) + 1;
}

TEST(ConvertChunkRounding, DoublesBecomeTheNearestFloatAndRoundingIsReported)
{
    const std::vector<RoundingCase> cases = roundingCases();
    // All cases go into one function, so the order of the reports is tested too, not just each
    // value by itself.
    lc::Function tree{.hasSource = false};
    for (const RoundingCase& c : cases)
        tree.constants.push_back(lc::Float{std::bit_cast<double>(c.before)});
    for (const std::uint8_t version : lc::Versions) {
        for (const Endian endian : {Endian::Little, Endian::Big}) {
            Layout from = with(version);
            from.endian = endian;
            lc::Builder builder(from);
            const std::vector<std::uint8_t> chunk = builder.Build(tree);
            Layout to = from;
            to.numberSize = 4;
            const ConvertedLayout converted = ConvertChunk(chunk, to);
            // Index of the next report expected. It advances only for constants that round, so the
            // reports must come in the order of the constants.
            std::size_t rounded = 0;
            for (std::size_t k = 0; k < cases.size(); ++k) {
                const RoundingCase& c = cases[k];
                SCOPED_TRACE(lc::VersionName(version) + " " + c.name);
                std::uint32_t after = 0;
                // Offsets must be taken from the target layout, since each number before this one
                // has shrunk from 8 bytes to 4.
                const std::size_t at = floatAt(to, tree, k);
                // Reassembles the float by hand from the target's byte order: the byte at b = 0 is
                // shifted by 0 in a little-endian chunk and by 24 in a big-endian one.
                for (std::size_t b = 0; b < 4; ++b)
                    after |= std::uint32_t(converted.bytes[at + b]) << 8 * (endian == Endian::Little ? b : 3 - b);
                EXPECT_EQ(after, c.after) << std::hex << after;
                if (!c.rounds)
                    continue;
                // Stops the test before the next line would read past the end when a report is
                // missing.
                ASSERT_LT(rounded, converted.rounded.size());
                const RoundedConstant& r = converted.rounded[rounded++];
                // Reports locate the constant in the input chunk, so this uses the tags of the
                // builder that made the input, unlike `at` above.
                EXPECT_EQ(r.offset, builder.constantTags[k]);
                EXPECT_EQ(std::bit_cast<std::uint64_t>(r.before), c.before);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(r.after), c.after);
            }
            // Catches reports left over at the end, such as one for a constant that converted
            // exactly.
            EXPECT_EQ(rounded, converted.rounded.size());
        }
    }
}

TEST(ConvertChunkRounding, ExactRefusesTheFirstConstantThatWouldRound)
{
    // 0.5 is exact, while 0.1 and 1e39 both change as floats. The error must therefore point at
    // index 1, the first that rounds, and not at the later overflow.
    const lc::Function tree = withConstants({lc::Float{0.5}, lc::Float{0.1}, lc::Float{1e39}});
    lc::Builder builder(with(0x53));
    const std::vector<std::uint8_t> chunk = builder.Build(tree);
    try {
        (void)ConvertChunk(chunk, with(0x53, 4, 4, 8, false, 4), {.exact = true});
        ADD_FAILURE() << "converted";
    } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::Conversion);
        EXPECT_EQ(error.Offset(), builder.constantTags[1]);
        // The double is printed with 17 significant digits and the float with 9, enough to tell
        // any two neighbouring values apart; fewer digits would show 0.1 on both sides.
        EXPECT_EQ(error.Message(), "number constant 0.10000000000000001 would round to 0.100000001 as a float");
    }
    // Exact values convert under exact too.
    const std::vector<std::uint8_t> exactChunk = lc::Builder(with(0x53)).Build(withConstants({lc::Float{0.5}}));
    EXPECT_NO_THROW((void)ConvertChunk(exactChunk, with(0x53, 4, 4, 8, false, 4), {.exact = true}));
}

TEST(ConvertChunkRounding, FloatsWidenExactlyNanPayloadsIncluded)
{
    // Built by hand: a 5.3 float chunk whose one constant is a signalling NaN with a payload.
    for (const std::uint32_t nan : {0x7F800001u, 0xFFBFFFFFu, 0x7FC12345u}) {
        lc::Builder floatBuilder(with(0x53, 4, 4, 8, false, 4));
        std::vector<std::uint8_t> chunk = floatBuilder.Build(withConstants({lc::Float{0}}));
        // The bits are written over the placeholder 0 in the finished chunk, so they do not depend
        // on how the builder narrows a double. Lowest byte first is right only while with() yields
        // a little-endian layout.
        const std::size_t at = floatBuilder.constantTags[0] + 1;
        for (std::size_t b = 0; b < 4; ++b)
            chunk[at + b] = std::uint8_t(nan >> 8 * b);
        const ConvertedLayout wide = ConvertChunk(chunk, with(0x53));
        // The value of a constant does not move any offset, so a tree holding 0 locates the
        // widened NaN just as well.
        const std::size_t wideAt = floatAt(with(0x53), withConstants({lc::Float{0}}), 0);
        std::uint64_t bits = 0;
        for (std::size_t b = 0; b < 8; ++b)
            bits |= std::uint64_t(wide.bytes[wideAt + b]) << 8 * b;
        EXPECT_EQ(bits, WidenSingleBits(nan));
        // Narrowing again must restore the original chunk byte for byte and report nothing, as the
        // 29 mantissa bits that a double has beyond a float carry no payload after widening.
        const ConvertedLayout back = ConvertChunk(wide.bytes, with(0x53, 4, 4, 8, false, 4));
        EXPECT_EQ(bytesOf(back.bytes), chunk);
        EXPECT_TRUE(back.rounded.empty());
    }
}

// Holds for 64-bit builds only, as size_t is expected to have 8 bytes.
TEST(ConvertChunkLayout, HostLayoutIsAStock64BitBuildHere)
{
    for (const std::uint8_t version : lc::Versions) {
        const Layout host = HostLayout(version);
        EXPECT_EQ(host.version, version);
        EXPECT_EQ(host.endian, std::endian::native == std::endian::little ? Endian::Little : Endian::Big);
        EXPECT_EQ(host.intSize, 4);
        EXPECT_EQ(host.sizeTSize, 8);
#ifdef _WIN32
        EXPECT_EQ(host.instructionSize, 4);
#else
        // Lua 5.0 declares its instruction type as unsigned long, which has 8 bytes on the usual
        // 64-bit Unix platforms but 4 on 64-bit Windows; the later versions use 32 bits on both.
        EXPECT_EQ(host.instructionSize, version == 0x50 ? 8 : 4);
#endif
        EXPECT_EQ(host.numberSize, 8);
        EXPECT_EQ(host.integerSize, 8);
        EXPECT_FALSE(host.integralNumbers);
    }
}

TEST(ConvertChunkLayout, ChangesApplyOnlyToFieldsTheVersionHas)
{
    // Each width here differs from the default of with(), so a change that is wrongly ignored, or
    // wrongly applied, shows up in the checks below.
    LayoutChanges all;
    all.endian = Endian::Big;
    all.intSize = 8;
    all.sizeTSize = 4;
    all.instructionSize = 8;
    all.numberSize = 4;
    all.integerSize = 4;
    const Layout lua51 = ApplyChanges(with(0x51), all);
    EXPECT_EQ(lua51.endian, Endian::Big);
    EXPECT_EQ(lua51.intSize, 8);
    EXPECT_EQ(lua51.sizeTSize, 4);
    EXPECT_EQ(lua51.instructionSize, 8);
    EXPECT_EQ(lua51.numberSize, 4);
    EXPECT_EQ(lua51.integerSize, 8); // no lua_Integer before 5.3
    const Layout lua53 = ApplyChanges(with(0x53), all);
    EXPECT_EQ(lua53.integerSize, 4);
    EXPECT_EQ(lua53.intSize, 8);
    const Layout lua54 = ApplyChanges(with(0x54), all);
    EXPECT_EQ(lua54.intSize, 4); // 5.4 writes varints
    EXPECT_EQ(lua54.sizeTSize, with(0x54).sizeTSize);
    EXPECT_EQ(lua54.integerSize, 4);
    EXPECT_EQ(lua54.endian, Endian::Big);
    // Empty changes must give back an equal layout, which the conversion tests rely on when a
    // table row changes nothing.
    EXPECT_EQ(ApplyChanges(with(0x52), {}), with(0x52));
}

} // namespace
