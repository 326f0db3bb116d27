/*
 * Holds the two fixed texts the command line tool tells about itself: its usage and its version
 * line. Both are made from literals alone, with no input and no shared state, so they may be asked
 * for at any time and in any order. The usage text is one raw string literal whose line breaks,
 * indentation and blank lines are all part of the result. Nothing ties its wording to the code
 * that does the work, so a changed option, default or exit status must be changed in the text by
 * hand.
 */
#include "Options.h"

#ifndef TARNWICK_VERSION
// The fallback for a build that does not define the macro. A definition given by the build must be
// a string literal, quotes included, because VersionText joins it to its neighbours as adjacent
// literals; a bare 1.2 would not compile there.
#define TARNWICK_VERSION "unknown"
#endif

std::string HelpText()
{
    // The literal ends at the first closing parenthesis directly followed by a double quote, so
    // the text must not contain that pair; either character alone is fine. Escapes are not
    // processed: a \n typed here would show as two characters. The text starts on this same line
    // because a break after the opening parenthesis would print an empty first line, and the
    // closing delimiter stands on its own line so that the text ends with a newline.
    return R"(Usage: tarnwick-cli COMMAND [OPTIONS] FILE...
Converts compiled Lua chunks (Lua 5.0 to 5.4) from one layout to another:
byte order, widths of int, size_t and instructions, float or double numbers,
4- or 8-byte integers. The version is never changed.

Commands:
  convert IN -o OUT         convert one file to the layout of --to
  convert -d OUTDIR IN...   convert files and folders into OUTDIR; a folder
                            means every Lua chunk below it, at the same
                            relative path under OUTDIR; other files are skipped
  widen IN -o OUT           numbers to 8-byte doubles, all else kept
  widen -d OUTDIR IN...     the same for files and folders
  plan IN [--offset N]      list every candidate the window would ask about,
                            answered as the chunk's structure says
  fix-header IN -o OUT      set the header of a file converted in the window
                            to 8-byte numbers (also -d OUTDIR IN..., --in-place)
  info IN...                version, layout, functions, constants, and whether
                            stock Lua here loads it
  info --json IN...         the same as one JSON object per file and line

Options of convert (and --to of widen):
  --to host                 the layout stock Lua of the chunk's version writes
                            on this machine (the default of convert)
  --to like=FILE            the layout of FILE, a chunk of the same version
                            (say one of the game's own): the way back
  --to FIELD=VALUE,...      the input's layout with these fields changed:
                            endian=little|big, int=4|8, size_t=4|8,
                            instruction=4|8, number=float|double, integer=4|8
                            (fields a version lacks are ignored)
  --exact                   a constant that would round to a float fails the
                            file, nothing written
  --verbose                 list each rounded constant: file, offset, value
                            before and after
  widen --to TARGET makes the numbers of TARGET doubles (5.3 and 5.4: integers
  8 bytes too); without --to it keeps the input's layout.

Options of widen:
  --answers auto            the chunk's structure answers (default): every
                            number constant widened, the header set to 8
  --answers ask             the window's scan and prompts on the terminal:
                            y, n or c (Enter is y); for chunks auto cannot read
  --answers PLAN            answers from a plan file: y widened, n kept,
                            c stops the scan there, unlisted candidates kept
  --offset N                ask only about bytes 3 after offset N (decimal, or
                            hex as $1F, x1F or 0x1F); with ask, a plan, and plan
  --fix-header              with ask or a plan, set the header to 8-byte numbers
                            (little-endian chunks only; auto sets it itself)

Options of convert, widen and fix-header:
  -o -                      write the converted bytes to standard output
  --in-place                allow an output to replace its own input (without
                            -o or -d: convert each input in place); a file
                            with several hard links is replaced under the
                            name given, its other names keep the old bytes
  -q, --quiet               no progress, no summary, no list of skipped files
  -h, --help                this text
  --version                 the program's version

A chunk already in the target layout is copied and counted so; bytes after
the main function are copied with a warning; a first line starting with #
is kept. Progress, the summary, skipped files, --verbose's list, warnings
and errors go to standard error; standard output carries only what info and
plan print and the bytes of -o -. Exit status: 0 every file converted or
copied, 1 some file failed or standard output could not be written, 2 wrong
command line.

Values may be joined to their option (-oOUT, --answers=PLAN, --to=host);
after -- every argument is a file name, --help too.

A plan has one line per candidate, "0x0000008B y  # 1.50000000": the offset as
the prompt shows it, y, n or c, then an optional comment; lines starting with
# are comments.
)";
}

std::string VersionText()
{
    // Three adjacent literals, joined at compile time before the string is made; with the fallback
    // macro the line ends in "unknown".
    return "tarnwick-cli " TARNWICK_VERSION "\n";
}
