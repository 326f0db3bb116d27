#include "ReadInput.h"

#include "Error.h"
#include "Paths.h"
#include "ReadWholeFile.h"

ByteBuffer ReadInput(const std::filesystem::path& path)
{
    try {
        return ReadWholeFile(PathText(path));
    } catch (Error& error) {
        // Told under the file's name, with the system's reason.
        error.InFile(path);
        throw;
    }
}
