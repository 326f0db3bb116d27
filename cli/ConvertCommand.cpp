#include "Commands.h"
#include "ConvertFiles.h"
#include "Error.h"
#include "Exception.h"
#include "LayoutConversion.h"
#include "Report.h"

int RunConvert(const Options& options)
{
    Converter convert;
    try {
        convert = LayoutConverter(options);
    } catch (const Error& error) {
        PrintError(options.target->likeFile, error.Describe());
        return 1;
    } catch (const Exception& error) {
        PrintError(options.target->likeFile, error.Message());
        return 1;
    }
    return ConvertFiles(options, convert, true);
}
