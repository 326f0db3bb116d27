#include "CandidatePlan.h"
#include "Commands.h"
#include "Error.h"
#include "ErrorLine.h"
#include "FormatValue.h"
#include "HexOffset.h"
#include "Paths.h"
#include "ReadInput.h"
#include "Report.h"
#include "StandardOutput.h"

#include <cstdio>
#include <new>
#include <string>

int RunPlan(const Options& options)
{
    const std::filesystem::path& file = options.inputs.front();
    ByteBuffer chunk;
    try {
        chunk = ReadInput(file);
    } catch (const Error& error) {
        PrintError(ErrorLineFor(error, file));
        return 1;
    }
    const CandidatePlan plan = PlanCandidates(chunk, options.threshold);
    std::printf("# %s: the candidates after offset %d; y widens, n keeps, c stops there\n",
                PathText(file).c_str(), options.threshold);
    if (plan.unreadable)
        std::printf("# the chunk does not read (offset %s: %s): every answer is n\n",
                    HexOffset(plan.unreadable->Offset().value_or(0)).c_str(),
                    plan.unreadable->Message().c_str());
    std::string out;
    for (const PlanCandidate& candidate : plan.candidates) {
        out += HexOffset(candidate.offset);
        out += candidate.numberConstant ? " y  # " : " n  # ";
        out += FormatValue(candidate.single, ".");
        out += '\n';
        if (out.size() > 65536) {
            PrintOut(out);
            out.clear();
        }
    }
    PrintOut(out);
    return 0; // a write that failed is told when standard output is closed
}
