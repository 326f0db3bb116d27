/*
 * Turns a caught Error into a file name and a reason for one message line.
 */
#include "ErrorLine.h"

#include "HexOffset.h"

ErrorLine ErrorLineFor(const Error& error, const std::filesystem::path& file, const std::string& hint)
{
    ErrorLine line;
    if (error.File()) {
        line.file = *error.File();
        line.reason = error.Reason().empty() ? error.Message() : error.Reason();
    } else {
        line.file = file;
        line.reason = error.Describe();
    }
    // Added once the reason is chosen, so the offset precedes either form.
    if (error.Offset())
        line.reason = "offset " + HexOffset(*error.Offset()) + ": " + line.reason;
    if (error.Kind() == ErrorKind::Chunk)
        line.reason += hint;
    return line;
}
