/*
 * Reports on each input file in turn, as a few lines of text or as one JSON line, and turns the
 * outcomes into an exit status. A file's bytes are read and classified first; LuaJIT and empty
 * files are answered at once, and the rest go to InspectChunk, whose summary feeds either form. An
 * Error is caught per file, so one bad file does not end the run.
 */
#include "Commands.h"
#include "ConvertChunk.h"
#include "Error.h"
#include "ErrorLine.h"
#include "InfoJson.h"
#include "LayoutConversion.h"
#include "LoadVerdict.h"
#include "Paths.h"
#include "ReadInput.h"
#include "ShownText.h"
#include "Report.h"
#include "StandardOutput.h"
#include "TargetOption.h"

#include <string>

namespace {

std::string layoutLine(const Layout& l)
{
    std::string line = "Lua " + VersionName(l.version) + ", " +
                       (l.endian == Endian::Little ? "little" : "big") + "-endian";
    // 0x54 is Lua 5.4, whose chunk header carries no sizes for int and size_t, so none are told.
    if (l.version != 0x54)
        line += ", int " + std::to_string(l.intSize) + ", size_t " + std::to_string(l.sizeTSize);
    line += ", instruction " + std::to_string(l.instructionSize);
    // Only a 5.0 header gives the widths of the instruction fields: 6, 8, 9 and 9 show as "(op 6,
    // A 8, B 9, C 9)".
    if (l.version == 0x50) {
        const auto& w = l.fieldWidths;
        line += " (op " + std::to_string(w[0]) + ", A " + std::to_string(w[1]) + ", B " +
                std::to_string(w[2]) + ", C " + std::to_string(w[3]) + ")";
    }
    if (l.version >= 0x53)
        line += ", integer " + std::to_string(l.integerSize);
    line += ", number " + std::to_string(l.numberSize) +
            (l.integralNumbers ? " (integer)" : " (floating-point)");
    return line;
}

std::string countsLine(const ChunkSummary& chunk)
{
    std::string line = std::to_string(chunk.functions) +
                       (chunk.functions == 1 ? " function, " : " functions, ");
    // Before 5.3 Lua has a single number type, so there is no split into float and integer to
    // tell.
    if (chunk.layout.version < 0x53)
        return line + std::to_string(chunk.floatConstants) + " number constants";
    return line + std::to_string(chunk.floatConstants) + " float constants, " +
           std::to_string(chunk.integerConstants) + " integer constants";
}

void printInfo(const std::string& name, const ChunkSummary& chunk)
{
    std::string text = name + ": " + layoutLine(chunk.layout) + "\n";
    text += name + ": " + countsLine(chunk) + "\n";
    if (chunk.prefixBytes > 0)
        text += name + ": a first line starting with '#' (" + std::to_string(chunk.prefixBytes) +
                " bytes) before the chunk\n";
    if (chunk.trailingBytes > 0)
        text += name + ": " + std::to_string(chunk.trailingBytes) +
                " bytes after the main function, which stock Lua ignores\n";
    text += name + ": " + LoadVerdict(chunk.layout, HostLayout(chunk.layout.version)) + "\n";
    PrintOut(text);
}

// One file's info; false when it is not a chunk (told on standard error too).
bool infoOf(const std::filesystem::path& file, bool json)
{
    // Kept unaltered for the JSON line; the text form passes it through ShownText first.
    const std::string name = PathText(file);
    try {
        const ByteBuffer bytes = ReadInput(file);
        switch (ClassifyChunk(bytes)) {
        case ChunkKind::LuaJit:
            PrintOut(json ? InfoJsonLine(name, nullptr, "luajit", LuaJitText, {})
                          : ShownText(name) + ": " + LuaJitText + "\n");
            return true;
        case ChunkKind::Empty:
            PrintError(file, "empty file");
            // The JSON line is printed besides the error, so that standard output still has an
            // object for this file.
            if (json)
                PrintOut(InfoJsonLine(name, nullptr, nullptr, {}, "empty file"));
            return false;
        case ChunkKind::Lua:
        // An unrecognized file goes on to InspectChunk as well; an Error thrown there supplies the
        // message told below.
        case ChunkKind::NotAChunk:
            break;
        }
        const ChunkSummary chunk = InspectChunk(bytes);
        if (json)
            PrintOut(InfoJsonLine(name, &chunk, "lua", {}, {}));
        else
            printInfo(ShownText(name), chunk);
        return true;
    } catch (const Error& error) {
        const ErrorLine line = ErrorLineFor(error, file);
        PrintError(line);
        if (json)
            PrintOut(InfoJsonLine(name, nullptr, nullptr, {}, line.reason));
        return false;
    }
}

} // namespace

int RunInfo(const Options& options)
{
    int status = 0;
    // A failure is remembered while the loop goes on, so a later success cannot reset the status
    // to 0.
    for (const std::filesystem::path& file : options.inputs)
        if (!infoOf(file, options.json))
            status = 1;
    return status;
}
