// tarnwick-cli as a user runs it: usage errors, refusals that keep files as
// they were, folder runs, and a plan passed back as the answers.

#include "CliRun.h"

#include "../chunk/ChunkBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Holds three number constants: 1.5 (0x3FC00000), 0x03030303, whose four bytes all look like
// number tags, and -3.0 (0xC0400000) in the nested function. The tests below count on that 3 in
// their summaries, so a number added here changes the totals they expect.
const Function Sample{.source = "@sample.lua",
                      .constants = {Number{0x3FC00000}, String{"print"}, Number{0x03030303}},
                      .nested = {Function{.constants = {Number{0xC0400000}, Nil{}}}}};
const ChunkShape Little51{};
const ChunkShape Big50{0x50, false, 4, 4, 4, 4, false};

std::vector<std::uint8_t> single(const ChunkShape& shape, const Function& f = Sample)
{
    return ChunkBuilder(shape).Build(f);
}

// Takes the shape by value, to set its number size without touching the shared constant. The
// result comes from the builder and not from the converter, so it is an independent statement of
// what a widened file must hold.
std::vector<std::uint8_t> wide(ChunkShape shape, const Function& f = Sample)
{
    shape.numberSize = 8;
    return ChunkBuilder(shape).Build(f);
}

// The message is a part to be found somewhere in standard error, not the whole text. The name only
// labels the trace of a failure.
struct UsageCase {
    const char* name;
    const char* arguments;
    const char* message;
};

// None of the files named in these rows exists in the folder. A missing input gives status 1, as
// CliWiden shows, so a status of 2 means that the command line was refused before the input was
// opened. Keep that order when adding a check to the program.
TEST(CliUsage, WrongCommandLinesExitWithTwo)
{
    const UsageCase cases[] = {
        {"NoArguments", "", "no command given"},
        {"UnknownCommand", "frobnicate a.lub", "unknown command 'frobnicate'"},
        {"NoOutput", "widen a.lub", "no output given"},
        {"OutputFileForTwoInputs", "widen a.lub b.lub -o c.lub", "-o takes one input file"},
        {"FileAndFolder", "widen -o x -d y a.lub", "cannot be given together"},
        {"NoInput", "widen -o x", "no input file given"},
        {"BadOffset", "widen --answers ask --offset 12z a.lub -o b.lub", "'12z' is not a valid integer"},
        {"OffsetWithAuto", "widen --offset 3 a.lub -o b.lub", "--offset applies to"},
        {"UnknownOption", "widen --bogus a.lub -o b.lub", "'--bogus' is not an option of widen"},
        {"OptionOfAnotherCommand", "info --answers ask a.lub", "is not an option of info"},
        {"MissingValue", "widen a.lub -o", "-o needs a value"},
        {"GivenTwice", "widen a.lub -o b -o c", "-o given twice"},
        {"PlanOfTwoFiles", "plan a.lub b.lub", "plan takes one input file"},
        {"ConvertWithoutOutput", "convert a.lub", "no output given"},
        {"TargetNoneOfThem", "convert --to pc a.lub -o b.lub", "'pc' is not host, like=FILE or FIELD=VALUE"},
        {"TargetBadWidth", "convert --to int=3 a.lub -o b.lub", "int=3: the width is 4 or 8"},
        {"TargetUnknownField", "convert --to=order=big a.lub -o b.lub", "unknown field 'order'"},
        {"TargetBadValue", "convert --to number=half a.lub -o b.lub", "numbers are float or double"},
        {"TargetWithoutValue", "convert a.lub -o b.lub --to", "--to needs a value"},
        {"TargetGivenTwice", "convert --to host --to=host a.lub -o b.lub", "--to given twice"},
        {"WidenToFloats", "widen --to number=float a.lub -o b.lub", "use convert for number=float"},
        {"WidenToNarrowIntegers", "widen --to integer=4 a.lub -o b.lub", "use convert"},
        {"WidenTargetWithAsk", "widen --answers ask --to host a.lub -o b.lub", "--to applies to --answers auto"},
        {"ExactOfWiden", "widen --exact a.lub -o b.lub", "'--exact' is not an option of widen"},
        {"AnswersOfConvert", "convert --answers ask a.lub -o b.lub", "is not an option of convert"},
        {"TargetOfInfo", "info --to host a.lub", "'--to' is not an option of info"},
        {"EmptyOutputFile", "widen a.lub -o ''", "-o needs a file name, not an empty one"},
        {"EmptyOutputFolder", "convert -d '' a.lub", "-d needs a file name, not an empty one"},
        {"EmptyInput", "widen '' -o b.lub", "an empty argument is not a file name"},
        {"EmptyInputAfterDashes", "info -- ''", "an empty argument is not a file name"},
        {"EmptyPlanFile", "widen --answers= a.lub -o b.lub", "--answers needs auto, ask or a plan"},
        {"FixHeaderWithAuto", "widen --fix-header a.lub -o b.lub",
         "--fix-header applies to --answers ask or a plan file"},
        {"FixHeaderWithAutoNamed", "widen --answers auto --fix-header a.lub -o b.lub",
         "--fix-header applies to --answers ask or a plan file"},
        {"JoinedValueOfAFlag", "widen -qx a.lub -o b.lub", "'-qx' is not an option of widen"},
        {"JsonOfConvert", "convert --json a.lub -o b.lub", "'--json' is not an option of convert"},
        {"StandardOutputForTwoInputs", "convert a.lub b.lub -o -", "-o takes one input file"},
    };
    CliFolder folder;
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = folder.Run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with("tarnwick-cli: ")) << result.err;
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
        EXPECT_TRUE(contains(result.err, "--help"));
        // Nothing of the complaint may reach standard output, where a caller could take it for a
        // result.
        EXPECT_EQ(result.out, "");
    }
}

// Help that was asked for is a success: status 0, with the text on standard output and nothing on
// standard error. A wrong command line is the reverse on all three counts.
TEST(CliUsage, HelpAndVersionOnStandardOutput)
{
    CliFolder folder;
    for (const char* arguments : {"--help", "-h", "widen --help", "--version"}) {
        SCOPED_TRACE(arguments);
        const CliResult result = folder.Run(arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(contains(result.out, "tarnwick-cli")) << result.out;
    }
}

// --help after "--", or as the value of an option, is a name like any
// other; values joined to their option are taken as given apart.
TEST(CliUsage, OptionsByTheConventions)
{
    CliFolder folder;
    folder.Write("a.lub", single(Little51));
    const ChunkBuilder builder(Little51);
    // The first row ends with status 1 and not 2: after the dashes, --help is a well-formed file
    // name, and the run fails only because no such file exists.
    const struct {
        const char* name;
        const char* arguments;
        int status;
        const char* written; // the output the run must write, or ""
        const char* err;     // a part of standard error
    } cases[] = {
        {"HelpAfterDashesIsAFile", "info -- --help", 1, "", "tarnwick-cli: --help: No such file"},
        {"HelpAsTheOutput", "widen a.lub -o --help", 0, "--help", "converted 1"},
        {"ShortHelpAsTheOutput", "convert a.lub -o -h", 0, "-h", "converted 1"},
        {"VersionAsTheOutputFolder", "widen -d --version a.lub", 0, "--version/a.lub", "converted 1"},
        {"OutputJoined", "widen -ojoined.lub a.lub", 0, "joined.lub", "converted 1"},
        {"OutputFolderJoined", "widen -dout a.lub", 0, "out/a.lub", "converted 1"},
        {"OutputWithEquals", "widen --to=host a.lub -o eq.lub", 0, "eq.lub", "converted 1"},
        {"AnswersWithEquals", "widen --answers=auto a.lub -o auto.lub", 0, "auto.lub", "converted 1"},
        {"DashesThenAnInputNamedLikeAnOption", "widen -o dash.lub -- a.lub", 0, "dash.lub",
         "converted 1"},
    };
    // The rows share one folder, but each writes to a name of its own, so a file left by an
    // earlier row cannot pass for the output of a later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = folder.Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_TRUE(contains(result.err, c.err)) << result.err;
        // Checked for each row, though it matters most for those that use --help, -h or --version
        // as names: the program must not take them as requests.
        EXPECT_FALSE(contains(result.out, "Usage:")) << result.out;
        if (*c.written != '\0') {
            EXPECT_EQ(folder.Read(c.written), wide(Little51));
        }
    }
    // A plan given with --answers=FILE, and -o joined to its value.
    const CliResult plan = folder.Run("plan a.lub");
    // Without a successful plan, the text saved next would not be a plan, and the widening after
    // it would fail for a misleading reason.
    ASSERT_EQ(plan.status, 0) << plan.err;
    folder.Write("a.plan", std::vector<std::uint8_t>(plan.out.begin(), plan.out.end()));
    // --fix-header is needed for the bytes to equal a double build. Answers from a plan widen the
    // constants but leave the header's number size at 4.
    const CliResult result = folder.Run("widen --answers=a.plan --fix-header -oplanned.lub a.lub");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Read("planned.lub"), wide(Little51));
}

TEST(CliWiden, OneFileAndItsErrors)
{
    CliFolder folder;
    folder.Write("a.lub", single(Little51));
    CliResult result = folder.Run("widen a.lub -o out.lub");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Read("out.lub"), wide(Little51));
    // The 3 counts both numbers of Sample's outer function and the one in its nested function.
    EXPECT_EQ(result.err, "converted 1, skipped 0, failed 0, constants widened 3\n");
    EXPECT_EQ(result.out, "");

    result = folder.Run("widen --quiet missing.lub -o out2.lub");
    EXPECT_EQ(result.status, 1);
    // --quiet drops the summary but not the error, so standard error is exactly this one line.
    EXPECT_EQ(result.err, "tarnwick-cli: missing.lub: No such file or directory\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(folder.Exists("out2.lub"));

    // Already double: in widen's layout, so copied and counted as such, with
    // no hint to use the window's scan (which would break it).
    result = folder.Run("widen out.lub -o again.lub");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "converted 0, copied 1 already in the layout, skipped 0, failed 0, constants widened 0\n");
    EXPECT_EQ(folder.Read("again.lub"), wide(Little51));
}

TEST(CliWiden, OutputOverItsOwnInputNeedsInPlace)
{
    CliFolder folder;
    const std::vector<std::uint8_t> original = single(Big50);
    folder.Write("a.lub", original);
    // A hard link can only be made to a file that exists, so this has to follow the Write.
    std::filesystem::create_hard_link(folder.Path("a.lub"), folder.Path("link.lub"));
    // Three ways to reach one file. Comparing the text of the paths would catch only the first,
    // and even tidied paths would miss the link, so the refusal has to go by the identity of the
    // file.
    for (const char* output : {"a.lub", "./a.lub", "link.lub"}) {
        SCOPED_TRACE(output);
        const CliResult result = folder.Run(std::string("widen a.lub -o ") + output);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.err, "give --in-place")) << result.err;
        // Read back after each refusal, because opening the output for writing would already have
        // emptied the input.
        EXPECT_EQ(folder.Read("a.lub"), original);
    }
    // The command refused in the first round of the loop, now allowed by the added option.
    CliResult result = folder.Run("widen a.lub -o a.lub --in-place");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Read("a.lub"), wide(Big50));
    // A new file took the name given: the hard link's other name keeps the
    // old bytes, as the README and the manual page say (as sed -i does).
    EXPECT_EQ(folder.Read("link.lub"), original);
    // Without -o or -d, --in-place converts each input where it is.
    folder.Write("b.lub", single(Little51));
    result = folder.Run("widen --in-place -q b.lub");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Read("b.lub"), wide(Little51));
}

// Three files convert (in/a.lub, in/sub/b.luac and c.lub), the text file is skipped and the cut
// chunk fails. Each converted file holds the three numbers of Sample, which gives the 9 in the
// summary.
TEST(CliWiden, FolderKeepsRelativePathsAndListsSkippedFiles)
{
    CliFolder folder;
    folder.Write("in/a.lub", single(Little51));
    folder.Write("in/sub/b.luac", single(Big50));
    folder.Write("in/notes.txt", {'h', 'i', '\n'});
    std::vector<std::uint8_t> cut = single(Little51);
    // Cutting the end leaves the signature at the start whole, so the file still counts as a Lua
    // chunk and must be reported as failed, not skipped like the text file.
    cut.resize(cut.size() - 3);
    folder.Write("in/sub/cut.lub", cut);
    folder.Write("c.lub", single(Big50));

    // Files found in a folder keep their path below it, so in/sub/b.luac goes to out/sub/b.luac,
    // without the "in". A file named directly, such as c.lub, goes straight into out.
    const CliResult result = folder.Run("widen -d out in c.lub");
    // One failed file is enough for status 1, yet the good files beside it are still written.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(folder.Read("out/a.lub"), wide(Little51));
    EXPECT_EQ(folder.Read("out/sub/b.luac"), wide(Big50));
    EXPECT_EQ(folder.Read("out/c.lub"), wide(Big50));
    EXPECT_FALSE(folder.Exists("out/notes.txt"));
    EXPECT_FALSE(folder.Exists("out/sub/cut.lub"));
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(contains(result.err, "skipped in/notes.txt (not a Lua chunk)")) << result.err;
    EXPECT_TRUE(contains(result.err, "converted 3, skipped 1, failed 1, constants widened 9"))
        << result.err;
    EXPECT_TRUE(contains(result.err, "tarnwick-cli: in/sub/cut.lub: offset 0x")) << result.err;
    EXPECT_TRUE(contains(result.err, "truncated")) << result.err;
    EXPECT_TRUE(contains(result.err, "(the structure does not read it; --answers ask asks at each byte 3"))
        << result.err;
}

// The plan's lines, the y ones answered again from the file, give the
// structure's widening; a line spoilt is named with its file and line.
TEST(CliPlan, PlanBackAsAnswers)
{
    CliFolder folder;
    ChunkBuilder builder(Little51);
    folder.Write("a.lub", builder.Build(Sample));
    const CliResult plan = folder.Run("plan a.lub");
    ASSERT_EQ(plan.status, 0) << plan.err;
    std::istringstream lines(plan.out);
    std::string line;
    std::vector<std::size_t> yes;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A line is an offset of 10 characters, such as 0x0000004C, with the answer after it from
        // column 10. The second space after the y is part of the match, so a change to the plan's
        // spacing breaks this test. substr throws on a line shorter than 10 characters, and stoul
        // in base 16 accepts the 0x prefix.
        if (line.substr(10, 4) == " y  ")
            yes.push_back(std::stoul(line.substr(0, 10), nullptr, 16));
    }
    // The lines are taken in the order printed, so this also checks that the plan lists its
    // offsets in ascending order.
    EXPECT_EQ(yes, builder.numberTags);
    // The comment after the answer shows the value the constant would have: 0x3FC00000 is 1.5.
    EXPECT_TRUE(contains(plan.out, " y  # 1.50000000\n")) << plan.out;

    folder.Write("plan.txt", std::vector<std::uint8_t>(plan.out.begin(), plan.out.end()));
    CliResult result = folder.Run("widen --answers plan.txt --fix-header a.lub -o b.lub");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Read("b.lub"), wide(Little51));
    // Without --fix-header the header is copied, as the window does.
    result = folder.Run("widen -q --answers plan.txt a.lub -o c.lub");
    EXPECT_EQ(result.status, 0) << result.err;
    // Finishes in a second step what --fix-header did in one, and must reach the same bytes.
    result = folder.Run("fix-header -q c.lub -o d.lub");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(folder.Read("d.lub"), wide(Little51));

    // c stops the scan: the second constant and all after it are kept.
    char stop[64];
    // The first offset is written in hexadecimal and the second in decimal, so both notations are
    // read here.
    std::snprintf(stop, sizeof stop, "0x%08zX y\n%zu c  # stop here\n", yes[0], yes[1]);
    folder.Write("stop.txt", std::vector<std::uint8_t>(stop, stop + std::strlen(stop)));
    result = folder.Run("widen --answers stop.txt a.lub -o s.lub");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.err, "constants widened 1")) << result.err;
    // One constant grew from 4 to 8 bytes, and the header, copied as it was, adds nothing.
    EXPECT_EQ(folder.Read("s.lub").size(), folder.Read("a.lub").size() + 4);

    // A y where the scan never asks (offset 2 holds no byte 3; the last line,
    // beyond every candidate): a stale plan fails the file, told so with
    // --fix-header too, not as the single that the stale y left.
    char beyond[16];
    // Ten bytes past the end of the file, in the same form that the error message uses, as the
    // text serves both in the plan and in the expected message.
    std::snprintf(beyond, sizeof beyond, "0x%08zX", folder.Read("a.lub").size() + 10);
    // The first plan holds nothing but the stale line. The second is the full plan with one line
    // added, so right answers at every real constant do not make up for a stale one.
    const std::pair<std::string, std::string> stalePlans[] = { // the plan, the stale y's offset
        {"0x00000002 y\n", "0x00000002"},
        {plan.out + beyond + " y\n", beyond},
    };
    for (const auto& [text, offset] : stalePlans) {
        folder.Write("stale.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
        for (const char* fixHeader : {"", " --fix-header"}) {
            SCOPED_TRACE(offset + fixHeader);
            result = folder.Run(std::string("widen --answers stale.txt a.lub -o t.lub") + fixHeader);
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(contains(result.err, "the plan says y at " + offset +
                                                 ", but the scan does not ask there"))
                << result.err;
            EXPECT_FALSE(folder.Exists("t.lub"));
        }
    }

    const std::string spoilt = "# a comment\n0x00000010 y\n0x00000020 maybe\n";
    folder.Write("bad.txt", std::vector<std::uint8_t>(spoilt.begin(), spoilt.end()));
    result = folder.Run("widen --answers bad.txt a.lub -o e.lub");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "tarnwick-cli: bad.txt:3: expected y, n or c")) << result.err;
    EXPECT_FALSE(folder.Exists("e.lub"));
}

// The chunk of --to like= is read before any input: when it cannot be, the
// run stops naming it, and nothing is written.
TEST(CliConvert, LikeFileThatCannotBeRead)
{
    CliFolder folder;
    // A good chunk, so a failure below can come only from the file given to like=.
    folder.Write("a.lub", single(Little51));
    folder.Write("notes.txt", {'h', 'i', '\n'});
    // Begins with ESC, L, J, the signature of LuaJIT bytecode, where a chunk of standard Lua has
    // ESC, L, u, a.
    folder.Write("jit.lub", {0x1B, 0x4C, 0x4A, 0x02, 0x00});
    // The message is matched at the start of standard error. Two rows fix their first line whole,
    // newline included, while the notes.txt row fixes only the file name and leaves the reason
    // open.
    const struct {
        const char* like;
        const char* message;
    } cases[] = {
        {"missing.lub", "tarnwick-cli: missing.lub: No such file or directory\n"},
        {"notes.txt", "tarnwick-cli: notes.txt: "},
        {"jit.lub", "tarnwick-cli: jit.lub: LuaJIT bytecode: its numbers are always 8-byte doubles; "
                    "nothing to convert\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.like);
        // Both commands take a target layout, so both must refuse in the same words.
        for (const char* command : {"convert", "widen"}) {
            const CliResult result = folder.Run(std::string(command) + " --to like=" + c.like +
                                                " a.lub -o b.lub");
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
            EXPECT_EQ(result.out, "");
            EXPECT_FALSE(folder.Exists("b.lub"));
        }
    }
}

TEST(CliFixHeader, RefusesAChunkStillSingle)
{
    CliFolder folder;
    ChunkBuilder builder(Little51);
    folder.Write("a.lub", builder.Build(Sample));
    const CliResult result = folder.Run("fix-header a.lub -o b.lub");
    EXPECT_EQ(result.status, 1);
    // Nothing in a.lub was widened, so the constant named is the first one of Sample, 1.5.
    EXPECT_TRUE(contains(result.err, "offset 0x" ) && contains(result.err, "still a single (1.50000000)"))
        << result.err;
    EXPECT_FALSE(folder.Exists("b.lub"));
}

TEST(CliAsk, AnswersFromStandardInput)
{
    CliFolder folder;
    ChunkBuilder builder(Little51);
    const std::vector<std::uint8_t> chunk = builder.Build(Sample);
    folder.Write("a.lub", chunk);
    // Enter is Yes, then No for everything after.
    std::string answers = "\n";
    // Enough answers for the whole scan of this chunk. Spare lines do no harm, while too few end
    // the run, as the second half of the test shows.
    for (int i = 0; i < 64; ++i)
        answers += "n\n";
    CliResult result = folder.Run("widen --answers ask a.lub -o b.lub", answers);
    EXPECT_EQ(result.status, 0) << result.err;
    // The questions go to standard error, so standard output stays empty even while the program
    // asks.
    EXPECT_TRUE(contains(result.err, "Replace 0x")) << result.err;
    EXPECT_TRUE(contains(result.err, "constants widened 1")) << result.err;
    EXPECT_EQ(result.out, "");
    // A single Yes adds 4 bytes, whichever candidate was asked about first.
    EXPECT_EQ(folder.Read("b.lub").size(), chunk.size() + 4);

    // The answers end before the scan does: nothing is written.
    result = folder.Run("widen --answers ask a.lub -o c.lub", "n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.err, "standard input ended; nothing written")) << result.err;
    EXPECT_FALSE(folder.Exists("c.lub"));
}

} // namespace
