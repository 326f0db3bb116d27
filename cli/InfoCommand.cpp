#include "ChunkError.h"
#include "Commands.h"
#include "Error.h"
#include "HexOffset.h"
#include "ReadChunk.h"
#include "ReadWholeFile.h"
#include "Report.h"

#include <cstdio>

namespace {

void printInfo(const std::string& file, const ChunkCounts& layout)
{
    const ChunkHeader& h = layout.header;
    std::printf("%s: Lua %s, %s-endian, int %u, size_t %u, instruction %u, number %u (%s)\n",
                file.c_str(), h.version == 0x50 ? "5.0" : "5.1", h.littleEndian ? "little" : "big",
                unsigned{h.intSize}, unsigned{h.sizeTSize}, unsigned{h.instructionSize},
                unsigned{h.numberSize}, h.integralNumbers ? "integer" : "floating-point");
    std::printf("%s: %zu functions, %zu number constants\n", file.c_str(), layout.functions,
                layout.numberConstants);
}

} // namespace

int RunInfo(const Options& options)
{
    int status = 0;
    for (const std::string& file : options.inputs) {
        try {
            printInfo(file, CountChunk(ReadWholeFile(file)));
        } catch (const ChunkError& error) {
            PrintError(file, "offset " + HexOffset(error.Offset()) + ": " + error.Reason());
            status = 1;
        } catch (const Error& error) {
            PrintError(file, error.Message());
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
