#include "BuildPrompt.h"
#include "CandidatePlan.h"
#include "Commands.h"
#include "Error.h"
#include "HexOffset.h"
#include "ReadWholeFile.h"
#include "Report.h"

#include <cstdio>
#include <new>
#include <string>

int RunPlan(const Options& options)
{
    const std::string& file = options.inputs.front();
    ByteBuffer chunk;
    try {
        chunk = ReadWholeFile(file);
    } catch (const Error& error) {
        PrintError(file, error.Message());
        return 1;
    }
    const CandidatePlan plan = PlanCandidates(chunk, options.threshold);
    std::printf("# %s: the candidates after offset %d; y widens, n keeps, c stops there\n",
                file.c_str(), options.threshold);
    if (plan.unreadable)
        std::printf("# the chunk does not read (offset %s: %s): every answer is n\n",
                    HexOffset(plan.unreadable->Offset()).c_str(),
                    plan.unreadable->Reason().c_str());
    std::string out;
    for (const PlanCandidate& candidate : plan.candidates) {
        out += HexOffset(candidate.offset);
        out += candidate.numberConstant ? " y  # " : " n  # ";
        out += FormatValue(candidate.single, ".");
        out += '\n';
        if (out.size() > 65536) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
