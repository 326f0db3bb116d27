// --to as a user writes it, the layout it resolves to for a chunk, and the
// line of info that says whether stock Lua here loads a chunk.

#include "Error.h"
#include "LoadVerdict.h"
#include "Options.h"
#include "TargetOption.h"

#include <gtest/gtest.h>

namespace {

// Follows --to from its text to a layout, and checks the verdict on loading a chunk. ParseTarget
// turns the text into a kind with its field changes or file name, or throws UsageError.
// ResolveTarget then applies that to the layout of the input chunk, with the layout of the like=
// file as an optional third argument. WidenedTarget and LoadVerdict are tested on Layout values
// directly. Game51 serves several of these tests as a chunk unlike the little-endian hosts in the
// verdict table.
struct GoodTarget {
    const char* name;
    const char* text;
    TargetOption::Kind kind;
    LayoutChanges changes;
    // Rows of the other kinds leave this out and so expect an empty path.
    const char* likeFile = "";
};

// A field added to LayoutChanges has to be compared here too, or TextsThatRead would not notice a
// wrong value in it.
bool operator==(const LayoutChanges& a, const LayoutChanges& b)
{
    return a.endian == b.endian && a.intSize == b.intSize && a.sizeTSize == b.sizeTSize &&
           a.instructionSize == b.instructionSize && a.numberSize == b.numberSize &&
           a.integerSize == b.integerSize;
}

// Starts from a default LayoutChanges and lets the callback set by name the fields a row is about,
// so the row does not depend on member order as the list in EveryField does.
template <class Change>
LayoutChanges changed(Change change)
{
    LayoutChanges changes;
    change(changes);
    return changes;
}

TEST(TargetOption, TextsThatRead)
{
    using K = TargetOption::Kind;
    // Everything after "like=" is the file name, so commas and further equals signs in it do not
    // split it. Numbers are given as words: float becomes a width of 4, double one of 8.
    const GoodTarget cases[] = {
        {"Host", "host", K::Host, {}},
        {"Like", "like=game/main.lub", K::Like, {}, "game/main.lub"},
        {"LikeWithCommaAndEquals", "like=a,b=c.lub", K::Like, {}, "a,b=c.lub"},
        {"OneField", "endian=big", K::Fields, changed([](auto& c) { c.endian = Endian::Big; })},
        {"NumberFloat", "number=float", K::Fields, changed([](auto& c) { c.numberSize = 4; })},
        {"NumberDouble", "number=double", K::Fields, changed([](auto& c) { c.numberSize = 8; })},
        {"EveryField", "endian=little,int=8,size_t=4,instruction=8,number=float,integer=4",
         K::Fields,
         {Endian::Little, std::uint8_t{8}, std::uint8_t{4}, std::uint8_t{8}, std::uint8_t{4},
          std::uint8_t{4}}},
        {"AnyOrder", "integer=8,size_t=8", K::Fields, changed([](auto& c) {
             c.sizeTSize = 8;
             c.integerSize = 8;
         })},
    };
    for (const GoodTarget& c : cases) {
        SCOPED_TRACE(c.name);
        const TargetOption target = ParseTarget(c.text);
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_TRUE(target.changes == c.changes);
        EXPECT_EQ(target.likeFile, std::filesystem::path(c.likeFile));
    }
}

// Here the message is only a part that the error's text must contain, so the rest of the wording
// may change.
struct BadTarget {
    const char* name;
    const char* text;
    const char* message;
};

TEST(TargetOption, TextsRefusedAsUsageErrors)
{
    // Field names must match in case, and spaces are not trimmed: "int=4, size_t=4" fails on the
    // field ' size_t'. Widths are in bytes, which is why size_t=64 is refused. An empty piece
    // after a trailing comma is an error too, not skipped.
    const BadTarget cases[] = {
        {"Empty", "", "is not host, like=FILE or FIELD=VALUE"},
        {"Word", "pc", "'pc' is not host, like=FILE"},
        {"HostInUpperCase", "HOST", "'HOST' is not host"},
        {"LikeWithoutFile", "like=", "like= needs a file"},
        {"UnknownField", "order=big", "unknown field 'order'"},
        {"FieldInUpperCase", "ENDIAN=big", "unknown field 'ENDIAN'"},
        {"BadEndian", "endian=middle", "endian=middle: the byte order is little or big"},
        {"BadWidth", "int=2", "int=2: the width is 4 or 8"},
        {"WidthInBits", "size_t=64", "size_t=64: the width is 4 or 8"},
        {"EmptyValue", "instruction=", "instruction=: the width is 4 or 8"},
        {"BadNumber", "number=4", "number=4: numbers are float or double"},
        {"BadInteger", "integer=float", "integer=float: the width is 4 or 8"},
        {"FieldWithoutValue", "endian=big,int", "'int' is not FIELD=VALUE"},
        {"TrailingComma", "endian=big,", "'' is not FIELD=VALUE"},
        {"GivenTwice", "int=4,int=8", "int given twice"},
        {"SpaceAfterComma", "int=4, size_t=4", "unknown field ' size_t'"},
    };
    for (const BadTarget& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ParseTarget(c.text);
            // Only UsageError is caught below; an exception of another type leaves the test body
            // and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// After the version and byte order come the widths of int, size_t, instruction and number, in that
// order.
const Layout Game51{0x51, Endian::Big, 4, 4, 4, 4};

TEST(TargetOption, ResolvesForEachInput)
{
    // The chunk still decides the version: the host layout expected is the one for Game51's 0x51.
    EXPECT_EQ(ResolveTarget(ParseTarget("host"), Game51, std::nullopt), HostLayout(0x51));
    Layout bigDouble = Game51;
    bigDouble.numberSize = 8;
    EXPECT_EQ(ResolveTarget(ParseTarget("number=double"), Game51, std::nullopt), bigDouble);
    // Fields that 5.4 lacks are left as they are.
    Layout v54{0x54, Endian::Little, 4, 8, 4, 4, false, 4};
    Layout v54Big = v54;
    v54Big.endian = Endian::Big;
    // v54 holds int 4 and size_t 8, so both widths asked for differ from it, yet only the byte
    // order changes in the result.
    EXPECT_EQ(ResolveTarget(ParseTarget("int=8,size_t=4,endian=big"), v54, std::nullopt), v54Big);
    TargetOption input;
    // The kind is set by hand here and not parsed from a text; it gives back the chunk's own
    // layout.
    input.kind = TargetOption::Kind::Input;
    EXPECT_EQ(ResolveTarget(input, Game51, std::nullopt), Game51);

    const TargetOption like = ParseTarget("like=game.lub");
    // The result is the third argument, not the chunk's layout. It is accepted because both are
    // version 0x51; the 0x53 chunk below is refused.
    EXPECT_EQ(ResolveTarget(like, HostLayout(0x51), Game51), Game51);
    try {
        (void)ResolveTarget(like, HostLayout(0x53), Game51);
        ADD_FAILURE() << "a chunk of another version taken as the target";
    } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::Conversion);
        EXPECT_EQ(error.Message(),
                  "the chunk is Lua 5.3, game.lub is Lua 5.1: like= takes a chunk of the same version");
    }
}

TEST(TargetOption, WidenMakesNumbersAndIntegersEightBytes)
{
    Layout wide = Game51;
    wide.numberSize = 8;
    // For 5.1 only the number width grows, while the 5.3 layout below has its integer width raised
    // from 4 to 8 as well. Byte order and the other widths stay as they were.
    EXPECT_EQ(WidenedTarget(Game51), wide);
    const Layout bits32{0x53, Endian::Little, 4, 4, 4, 4, false, 4};
    Layout bits32Wide = bits32;
    bits32Wide.numberSize = 8;
    bits32Wide.integerSize = 8;
    EXPECT_EQ(WidenedTarget(bits32), bits32Wide);
}

// The host's layout is part of each row and not taken from HostLayout, so the verdicts expected do
// not depend on the machine that runs the test.
struct VerdictCase {
    const char* name;
    Layout chunk;
    Layout host;
    const char* verdict;
};

TEST(LoadVerdict, NamesEachFieldTheLoaderRefuses)
{
    const Layout host51{0x51, Endian::Little, 4, 8, 4, 8};
    const Layout host50{0x50, Endian::Little, 4, 8, 8, 8};
    const Layout host53{0x53, Endian::Little, 4, 8, 4, 8, false, 8};
    const Layout host54{0x54, Endian::Little, 4, 8, 4, 8, false, 8};
    Layout fields50 = host50;
    // The first and last widths differ from the 6, 8, 9, 9 the verdict gives for the host. Like
    // integral numbers below, this is a difference that convert cannot remove, so the verdict ends
    // differently.
    fields50.fieldWidths = {7, 8, 9, 8};
    Layout integral51 = host51;
    integral51.integralNumbers = true;
    // What counts depends on the version. A big-endian 5.0 chunk loads, and Instruction50, refused
    // for its widths, does not list its byte order as a reason. On 5.4 a size_t of 4 against 8
    // goes unmentioned, and on 5.1 so does the integer width.
    const VerdictCase cases[] = {
        {"Host51", host51, host51, "stock Lua 5.1 here loads it"},
        {"Console51", Game51, host51,
         "stock Lua 5.1 here refuses it: big-endian (here little), size_t 4 (here 8), "
         "numbers 4 bytes (here 8); tarnwick-cli convert makes it loadable"},
        {"Int8", {0x52, Endian::Little, 8, 8, 4, 8}, {0x52, Endian::Little, 4, 8, 4, 8},
         "stock Lua 5.2 here refuses it: int 8 (here 4); tarnwick-cli convert makes it loadable"},
        {"BigEndian50Swapped", {0x50, Endian::Big, 4, 8, 8, 8}, host50,
         "stock Lua 5.0 here loads it (big-endian: its loader swaps the bytes)"},
        {"Instruction50", {0x50, Endian::Big, 4, 4, 4, 4}, host50,
         "stock Lua 5.0 here refuses it: size_t 4 (here 8), instruction 4 (here 8), numbers 4 "
         "bytes (here 8); tarnwick-cli convert makes it loadable"},
        {"FieldWidths50", fields50, host50,
         "stock Lua 5.0 here refuses it: instruction fields 7, 8, 9, 8 (here 6, 8, 9, 9); "
         "tarnwick-cli convert cannot change that"},
        {"Integral51", integral51, host51,
         "stock Lua 5.1 here refuses it: integer numbers (here floating-point); tarnwick-cli "
         "convert cannot change that"},
        {"BigEndian53", {0x53, Endian::Big, 4, 8, 4, 8, false, 8}, host53,
         "stock Lua 5.3 here refuses it: big-endian (here little); tarnwick-cli convert makes it "
         "loadable"},
        {"Bits32On54IgnoresIntAndSizeT", {0x54, Endian::Little, 4, 4, 4, 4, false, 4}, host54,
         "stock Lua 5.4 here refuses it: numbers 4 bytes (here 8), integers 4 bytes (here 8); "
         "tarnwick-cli convert makes it loadable"},
        {"IntegerOf51Ignored", {0x51, Endian::Little, 4, 8, 4, 8, false, 4}, host51,
         "stock Lua 5.1 here loads it"},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadVerdict(c.chunk, c.host), c.verdict);
    }
}

} // namespace
