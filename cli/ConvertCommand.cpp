/*
 * Builds one converter from the options and runs it over the inputs; an Error while building
 * returns 1 before ConvertFiles starts.
 */
#include "Commands.h"
#include "ConvertFiles.h"
#include "Error.h"
#include "ErrorLine.h"
#include "LayoutConversion.h"
#include "Report.h"

int RunConvert(const Options& options)
{
    Converter convert;
    try {
        convert = LayoutConverter(options);
    } catch (const Error& error) { // the chunk of --to like=
        PrintError(ErrorLineFor(error, options.target->likeFile));
        return 1;
    }
    return ConvertFiles(options, convert, true);
}
