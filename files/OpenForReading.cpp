// The read's way into the file system, in a file of its own: a test program
// links one of its own in its place, one that changes the file between taking
// its size and reading it (tests/support/ChangingRead.cpp).
#include "FileSystem.h"

namespace file_system {

std::unique_ptr<Input> OpenForReading(const std::string& path)
{
    return OpenRegularFile(path);
}

} // namespace file_system
