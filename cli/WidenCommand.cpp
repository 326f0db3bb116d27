#include "Commands.h"
#include "ConvertFiles.h"
#include "Error.h"
#include "Exception.h"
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
    } catch (const Error& error) { // the chunk of --to like=
        PrintError(options.target->likeFile, error.Describe());
        return 1;
    } catch (const Exception& error) {
        PrintError(options.answers == AnswerMode::PlanFile ? options.planFile
                                                           : options.target->likeFile,
                   error.Message());
        return 1;
    }
}

int RunFixHeader(const Options& options)
{
    return ConvertFiles(options, FixHeaderConverter(), false);
}
