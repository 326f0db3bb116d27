#include "CandidatePlan.h"
#include "Commands.h"
#include "Error.h"
#include "ErrorLine.h"
#include "FormatValue.h"
#include "HexOffset.h"
#include "Paths.h"
#include "ReadInput.h"
#include "Report.h"
#include "ShownText.h"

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
    // Written as the scan meets them: of the candidates only the structure's
    // tags are kept, about a byte each.
    const StructureAnswers answers = ReadStructureAnswers(chunk);
    std::printf("# %s: the candidates after offset %d; y widens, n keeps, c stops there\n",
                ShownText(PathText(file)).c_str(), options.threshold);
    if (answers.unreadable)
        std::printf("# the chunk does not read (offset %s: %s): every answer is n\n",
                    HexOffset(answers.unreadable->Offset().value_or(0)).c_str(),
                    ShownText(answers.unreadable->Message()).c_str());
    std::string out;
    PlanCandidates(chunk, options.threshold, answers, [&](const PlanCandidate& candidate) {
        out += HexOffset(candidate.offset);
        out += candidate.numberConstant ? " y  # " : " n  # ";
        out += FormatValue(candidate.single, ".");
        out += '\n';
        if (out.size() > 65536) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    });
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
