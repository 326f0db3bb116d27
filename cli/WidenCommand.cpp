#include "Commands.h"
#include "ConvertFiles.h"
#include "Error.h"
#include "PlanFile.h"
#include "Report.h"

int RunWiden(const Options& options)
{
    try {
        const Converter convert = WidenConverter(options);
        return ConvertFiles(options, convert, options.answers == AnswerMode::Auto);
    } catch (const PlanFileError& error) {
        std::fprintf(stderr, "tarnwick-cli: %s\n", error.what());
        return 1;
    } catch (const Error& error) {
        PrintError(options.planFile, error.Message());
        return 1;
    }
}

int RunFixHeader(const Options& options)
{
    return ConvertFiles(options, FixHeaderConverter(), false);
}
