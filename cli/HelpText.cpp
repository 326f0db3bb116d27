#include "Options.h"

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "unknown"
#endif

std::string HelpText()
{
    return R"(Usage: tarnwick-cli COMMAND [OPTIONS] FILE...
Widens the number constants of compiled Lua 5.0 and 5.1 chunks from 4-byte
singles to 8-byte doubles.

Commands:
  widen IN -o OUT           convert one file
  widen -d OUTDIR IN...     convert files and folders into OUTDIR; a folder
                            means every Lua chunk below it, at the same
                            relative path under OUTDIR; other files are skipped
  plan IN [--offset N]      list every candidate the window would ask about,
                            answered as the chunk's structure says
  fix-header IN -o OUT      set the header of a file converted in the window
                            to 8-byte numbers (also -d OUTDIR IN..., --in-place)
  info IN...                version, byte order, widths, functions, constants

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
                            (little-endian chunks only)
  --in-place                allow an output to replace its own input (without
                            -o or -d: convert each input in place)
  -q, --quiet               no progress, no summary, no list of skipped files
  -h, --help                this text
  --version                 the program's version

Exit status: 0 every file converted, 1 some file failed, 2 wrong command line.

A plan has one line per candidate, "0x0000008B y  # 1.50000000": the offset as
the prompt shows it, y, n or c, then an optional comment; lines starting with
# are comments.
)";
}

std::string VersionText()
{
    return "tarnwick-cli " TARNWICK_VERSION "\n";
}
