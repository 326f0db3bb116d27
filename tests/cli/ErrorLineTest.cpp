// How an error becomes "tarnwick-cli: FILE: reason": under which name, and
// with which words, for each kind of error a run meets.

#include "Error.h"
#include "ErrorLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs a table of errors through ErrorLineFor and compares the file name and the reason that come
// back. Each row pairs an Error, built in place or marked by inFile, with the hint its caller
// offers. The loop passes "a.lub" as the run's file for each row, so a row that expects another
// name shows that the name set on the error wins. Rows that offer Ask but expect a reason without
// it show that, of the kinds tried here, Chunk alone takes the hint.
struct LineCase {
    const char* name;
    Error error;
    const char* hint;   // what the run would add to an error of the structure
    const char* file;   // the name the line is told under
    const char* reason;
};

// Takes the error by value, so a temporary can be marked with its file and returned as one
// expression inside the table.
Error inFile(Error error, const char* file)
{
    error.InFile(file);
    return error;
}

// The leading space belongs to the text: the expected reason is the message with this put straight
// after it.
constexpr const char* Ask =
    " (the structure does not read it; --answers ask asks at each byte 3, as the window does)";

TEST(ErrorLine, EachKindOfError)
{
    const LineCase cases[] = {
        {"ChunkFieldWithTheWayOut", Error::At(ErrorKind::Chunk, 0xAE, "function count 2 is too large"),
         Ask, "a.lub",
         "offset 0x000000AE: function count 2 is too large (the structure does not read it; "
         "--answers ask asks at each byte 3, as the window does)"},
        // A value that does not fit the target: the window's scan cannot help.
        {"ConversionNeverTakesTheHint", Error::At(ErrorKind::Conversion, 10, "numbers are integers"),
         Ask, "a.lub", "offset 0x0000000A: numbers are integers"},
        {"ChunkWithoutTheWayOut", Error::At(ErrorKind::Chunk, 0x1F, "truncated"), "", "a.lub",
         "offset 0x0000001F: truncated"},
        {"AnswersAtAnOffsetNeverSuggestAsk",
         Error::At(ErrorKind::Answers, 0x8B, "the plan says y at 0x0000008B, but the scan does not ask there"),
         Ask, "a.lub", "offset 0x0000008B: the plan says y at 0x0000008B, but the scan does not ask there"},
        {"AnswersEnded", Error(ErrorKind::Answers, "no answer for the candidate at 0x00000001"), "",
         "a.lub", "no answer for the candidate at 0x00000001"},
        {"FileErrorWithoutItsFile", Error(ErrorKind::File, "Cannot open file a.lub"), Ask, "a.lub",
         "Cannot open file a.lub"},
        {"FileErrorWithItsReason", Error(ErrorKind::File, "Cannot create folder out", "Permission denied"),
         "", "a.lub", "Cannot create folder out: Permission denied"},
        {"NamedFileToldUnderItsNameWithTheReason",
         inFile(Error(ErrorKind::File, "Cannot open file n.lub", "No such file or directory"), "n.lub"),
         "", "n.lub", "No such file or directory"},
        {"NamedOutputToldUnderItsOwnName",
         inFile(Error(ErrorKind::File, "Cannot create file out/a.lub", "Permission denied"), "out/a.lub"),
         "", "out/a.lub", "Permission denied"},
        {"NamedFileWithoutAReasonKeepsTheMessage",
         inFile(Error(ErrorKind::Memory, "Not enough memory to open file a.lub (9 bytes)"), "a.lub"),
         Ask, "a.lub", "Not enough memory to open file a.lub (9 bytes)"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is not told twice: with out/a.lub set on the error, the message "Cannot create
        // file out/a.lub" gives way to the bare "Permission denied". Without a separate reason the
        // whole message stays.
        const ErrorLine line = ErrorLineFor(c.error, "a.lub", c.hint);
        EXPECT_EQ(line.file, std::filesystem::path(c.file));
        EXPECT_EQ(line.reason, c.reason);
    }
}

} // namespace
