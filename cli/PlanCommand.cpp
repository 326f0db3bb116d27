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
#include "StandardOutput.h"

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
    std::string out = "# " + ShownText(PathText(file)) + ": the candidates after offset " +
                      std::to_string(options.threshold) + "; y widens, n keeps, c stops there\n";
    if (answers.unreadable)
        out += "# the chunk does not read (offset " +
               HexOffset(answers.unreadable->Offset().value_or(0)) + ": " +
               ShownText(answers.unreadable->Message()) + "): every answer is n\n";
    PlanCandidates(chunk, options.threshold, answers, [&](const PlanCandidate& candidate) {
        out += HexOffset(candidate.offset);
        out += candidate.numberConstant ? " y  # " : " n  # ";
        out += FormatValue(candidate.single, ".");
        out += '\n';
        if (out.size() > 65536) {
            PrintOut(out);
            out.clear();
        }
    });
    PrintOut(out);
    return 0; // a write that failed is told when standard output is closed
}
