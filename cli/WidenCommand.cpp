/*
 * Both commands choose a converter, hand it to ConvertFiles and return its result; a widening
 * converter that cannot be built ends the command with 1 first.
 */
#include "Commands.h"
#include "ConvertFiles.h"
#include "Error.h"
#include "ErrorLine.h"
#include "Report.h"
#include "ShownText.h"

#include <cstdio>

int RunWiden(const Options& options)
{
    Converter convert;
    try {
        // Built once, before ConvertFiles starts, so an unusable plan is reported without any file
        // having been passed on.
        convert = WidenConverter(options);
    } catch (const Error& error) {
        if (error.Kind() == ErrorKind::Answers) // a plan line, "FILE:LINE: reason"
            std::fprintf(stderr, "tarnwick-cli: %s\n", ShownText(error.Message()).c_str());
        else // the plan file, or the chunk of --to like=
            PrintError(ErrorLineFor(error, options.answers == AnswerMode::PlanFile
                                               ? options.planFile
                                               : options.target->likeFile));
        return 1;
    }
    return ConvertFiles(options, convert, options.answers == AnswerMode::Auto);
}

int RunFixHeader(const Options& options)
{
    return ConvertFiles(options, FixHeaderConverter(), false);
}
