#include "ReadInput.h"

#include "Error.h"
#include "Exception.h"
#include "Paths.h"
#include "ReadWholeFile.h"

ByteBuffer ReadInput(const std::filesystem::path& path)
{
    try {
        return ReadWholeFile(PathText(path));
    } catch (const Exception& error) {
        // The file access's message names the file.
        throw Error(ErrorKind::File, error.Message());
    }
}
