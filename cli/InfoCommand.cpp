#include "Commands.h"
#include "Error.h"
#include "ErrorLine.h"
#include "Paths.h"
#include "ReadChunk.h"
#include "ReadInput.h"
#include "Report.h"

#include <cstdio>

namespace {

void printInfo(const std::filesystem::path& path, const ChunkCounts& layout)
{
    const std::string file = PathText(path);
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
    for (const std::filesystem::path& file : options.inputs) {
        try {
            printInfo(file, CountChunk(ReadInput(file)));
        } catch (const Error& error) {
            PrintError(ErrorLineFor(error, file));
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
