#include "Commands.h"
#include "ConvertChunk.h"
#include "Error.h"
#include "ErrorLine.h"
#include "LayoutConversion.h"
#include "LoadVerdict.h"
#include "Paths.h"
#include "ReadInput.h"
#include "ShownText.h"
#include "Report.h"
#include "TargetOption.h"

#include <cstdio>
#include <string>

namespace {

std::string layoutLine(const Layout& l)
{
    std::string line = "Lua " + VersionName(l.version) + ", " +
                       (l.endian == Endian::Little ? "little" : "big") + "-endian";
    if (l.version != 0x54)
        line += ", int " + std::to_string(l.intSize) + ", size_t " + std::to_string(l.sizeTSize);
    line += ", instruction " + std::to_string(l.instructionSize);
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
    if (chunk.layout.version < 0x53)
        return line + std::to_string(chunk.floatConstants) + " number constants";
    return line + std::to_string(chunk.floatConstants) + " float constants, " +
           std::to_string(chunk.integerConstants) + " integer constants";
}

void printInfo(const std::filesystem::path& file, const ChunkSummary& chunk)
{
    const std::string text = ShownText(PathText(file));
    const char* name = text.c_str();
    std::printf("%s: %s\n", name, layoutLine(chunk.layout).c_str());
    std::printf("%s: %s\n", name, countsLine(chunk).c_str());
    if (chunk.prefixBytes > 0)
        std::printf("%s: a first line starting with '#' (%zu bytes) before the chunk\n", name,
                    chunk.prefixBytes);
    if (chunk.trailingBytes > 0)
        std::printf("%s: %zu bytes after the main function, which stock Lua ignores\n", name,
                    chunk.trailingBytes);
    std::printf("%s: %s\n", name,
                LoadVerdict(chunk.layout, HostLayout(chunk.layout.version)).c_str());
}

} // namespace

int RunInfo(const Options& options)
{
    int status = 0;
    for (const std::filesystem::path& file : options.inputs) {
        try {
            const ByteBuffer bytes = ReadInput(file);
            switch (ClassifyChunk(bytes)) {
            case ChunkKind::LuaJit:
                std::printf("%s: %s\n", ShownText(PathText(file)).c_str(), LuaJitText);
                continue;
            case ChunkKind::Empty:
                PrintError(file, "empty file");
                status = 1;
                continue;
            case ChunkKind::Lua:
            case ChunkKind::NotAChunk:
                break;
            }
            printInfo(file, InspectChunk(bytes));
        } catch (const Error& error) {
            PrintError(ErrorLineFor(error, file));
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
