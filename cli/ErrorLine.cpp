#include "ErrorLine.h"

#include "HexOffset.h"

ErrorLine ErrorLineFor(const Error& error, const std::filesystem::path& file, bool suggestAsk)
{
    ErrorLine line;
    if (error.File()) {
        line.file = *error.File();
        line.reason = error.Reason().empty() ? error.Message() : error.Reason();
    } else {
        line.file = file;
        line.reason = error.Describe();
    }
    if (error.Offset())
        line.reason = "offset " + HexOffset(*error.Offset()) + ": " + line.reason;
    const bool structure = error.Kind() == ErrorKind::Chunk || error.Kind() == ErrorKind::Conversion;
    if (suggestAsk && structure)
        line.reason += " (try --answers ask)";
    return line;
}
